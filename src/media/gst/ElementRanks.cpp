#include "media/gst/ElementRanks.h"

#include <gst/gst.h>

namespace namido::media {

namespace {

// Ranks `preferred` above `usual` when both are installed.
void prefer(const char* preferred, const char* usual) {
    GstRegistry* registry = gst_registry_get();
    GstPluginFeature* better = gst_registry_lookup_feature(registry, preferred);
    GstPluginFeature* worse = gst_registry_lookup_feature(registry, usual);
    if (better && worse &&
        gst_plugin_feature_get_rank(better) <= gst_plugin_feature_get_rank(worse))
        gst_plugin_feature_set_rank(better, gst_plugin_feature_get_rank(worse) + 1);
    if (better)
        gst_object_unref(better);
    if (worse)
        gst_object_unref(worse);
}

} // namespace

void preferReliableElements() {
    // GStreamer's AIFF parser starts pushing from its streaming thread as soon
    // as it is activated, while decodebin links its always-present source pad
    // from another thread: now and then the first buffer finds the pad not
    // linked yet and the file fails to open ("Internal data stream error",
    // not-linked). libav's AIFF demuxer adds its pads as it goes, which
    // decodebin links before any buffer passes; it reads AIFF-C too.
    prefer("avdemux_aiff", "aiffparse");
}

} // namespace namido::media
