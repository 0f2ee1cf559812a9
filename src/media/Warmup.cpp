#include "media/Warmup.h"

#include <gst/gst.h>

#include <mutex>
#include <thread>

namespace namido::media {

namespace {

constexpr const char* kPlugins[] = {
    "coreelements", "typefindfunctions", "playback",     "app",
    "autodetect",   "audiofx",           "audioconvert", "audioresample",
    "volume",       "videoconvertscale", "videofilter",  "libav",
    "isomp4",       "videoparsersbad",   "audioparsers",
};

void loadPlugins() {
    for (const char* name : kPlugins) {
        // Loading is serialised by GStreamer's registry: a graph built
        // meanwhile waits for a plugin half loaded, never sees it broken.
        if (GstPlugin* plugin = gst_plugin_load_by_name(name))
            gst_object_unref(plugin);
    }
}

} // namespace

void warmUpPlugins() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Detached: it only loads shared objects, and ends within a moment.
        std::thread(loadPlugins).detach();
    });
}

} // namespace namido::media
