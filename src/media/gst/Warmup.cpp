#include "media/gst/Warmup.h"

#include "media/gst/ElementRanks.h"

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
    initGStreamer();
    for (const char* name : kPlugins) {
        // Loading is serialised by GStreamer's registry: a graph built
        // meanwhile waits for a plugin half loaded, never sees it broken.
        if (GstPlugin* plugin = gst_plugin_load_by_name(name))
            gst_object_unref(plugin);
    }
}

// Joined when the program ends, so that it never exits in the middle of
// loading a shared object.
struct WarmupThread {
    std::thread thread{loadPlugins};
    ~WarmupThread() {
        if (thread.joinable())
            thread.join();
    }
};

} // namespace

void initGStreamer() {
    static std::once_flag once;
    std::call_once(once, [] {
        gst_init(nullptr, nullptr);
        preferReliableElements();
    });
}

void useJapaneseSubtitleText() {
    // Read by matroskademux and subparse for text that is not UTF-8; a
    // conversion that fails falls back to ISO-8859-15 there.
    g_setenv("GST_SUBTITLE_ENCODING", "CP932", FALSE);
}

void warmUpPlugins() {
    static std::once_flag once;
    std::call_once(once, useJapaneseSubtitleText);
    static WarmupThread warmup;
}

} // namespace namido::media
