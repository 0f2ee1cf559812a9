#include "media/pipeline/FrameOverlays.h"

#include <gst/video/video.h>

#include <algorithm>

namespace namido::media {

bool carriesOverlays(const GstCaps* caps) {
    if (!caps || gst_caps_is_empty(caps) || gst_caps_is_any(caps))
        return false;
    const GstCapsFeatures* features = gst_caps_get_features(caps, 0);
    return features && gst_caps_features_contains(
                           features, GST_CAPS_FEATURE_META_GST_VIDEO_OVERLAY_COMPOSITION);
}

CapsPtr withOrWithoutOverlays(const GstCaps* plain) {
    CapsPtr attached(gst_caps_copy(plain));
    // The renderers ask for system memory with the pictures: both features.
    gst_caps_set_features_simple(
        attached.get(),
        gst_caps_features_new(GST_CAPS_FEATURE_MEMORY_SYSTEM_MEMORY,
                              GST_CAPS_FEATURE_META_GST_VIDEO_OVERLAY_COMPOSITION, nullptr));
    // gst_caps_append takes both; the attached kind comes first, preferred.
    GstCaps* both = attached.release();
    gst_caps_append(both, gst_caps_copy(plain));
    return CapsPtr(both);
}

bool answerOverlayAllocation(GstQuery* query, const QSize& area) {
    if (GST_QUERY_TYPE(query) != GST_QUERY_ALLOCATION)
        return false;
    GstCaps* caps = nullptr;
    gst_query_parse_allocation(query, &caps, nullptr);
    if (!carriesOverlays(caps))
        return false;
    GstStructure* window = gst_structure_new(
        "GstVideoOverlayCompositionMeta", "width", G_TYPE_UINT, guint(std::max(1, area.width())),
        "height", G_TYPE_UINT, guint(std::max(1, area.height())), nullptr);
    gst_query_add_allocation_meta(query, GST_VIDEO_OVERLAY_COMPOSITION_META_API_TYPE, window);
    gst_structure_free(window);
    return true;
}

namespace {

// The rectangle's pixels, mapped for as long as an image shows them.
struct MappedRectangle {
    GstVideoOverlayRectangle* rectangle;
    GstBuffer* pixels; // the rectangle's own
    GstMapInfo map;
};

void releaseMappedRectangle(void* data) {
    auto* mapped = static_cast<MappedRectangle*>(data);
    gst_buffer_unmap(mapped->pixels, &mapped->map);
    gst_video_overlay_rectangle_unref(mapped->rectangle);
    delete mapped;
}

QImage imageOf(GstVideoOverlayRectangle* rectangle) {
    // Premultiplied BGRA, as QImage keeps ARGB32 in memory; unscaled: at the
    // size the renderer drew it for.
    GstBuffer* pixels = gst_video_overlay_rectangle_get_pixels_unscaled_argb(
        rectangle, GST_VIDEO_OVERLAY_FORMAT_FLAG_PREMULTIPLIED_ALPHA);
    const GstVideoMeta* meta = pixels ? gst_buffer_get_video_meta(pixels) : nullptr;
    if (!meta)
        return {};
    auto* mapped = new MappedRectangle{gst_video_overlay_rectangle_ref(rectangle), pixels, {}};
    if (!gst_buffer_map(pixels, &mapped->map, GST_MAP_READ)) {
        gst_video_overlay_rectangle_unref(rectangle);
        delete mapped;
        return {};
    }
    return QImage(mapped->map.data + meta->offset[0], int(meta->width), int(meta->height),
                  meta->stride[0], QImage::Format_ARGB32_Premultiplied, releaseMappedRectangle,
                  mapped);
}

void appendOverlays(GstVideoOverlayComposition* composition, std::vector<FrameOverlay>& overlays) {
    const guint count = gst_video_overlay_composition_n_rectangles(composition);
    for (guint i = 0; i < count; ++i) {
        GstVideoOverlayRectangle* rectangle =
            gst_video_overlay_composition_get_rectangle(composition, i);
        gint x = 0;
        gint y = 0;
        guint width = 0;
        guint height = 0;
        if (!gst_video_overlay_rectangle_get_render_rectangle(rectangle, &x, &y, &width, &height))
            continue;
        QImage image = imageOf(rectangle);
        if (image.isNull())
            continue;
        overlays.push_back({std::move(image), QRectF(x, y, width, height),
                            gst_video_overlay_rectangle_get_global_alpha(rectangle)});
    }
}

} // namespace

// Each renderer that draws for the sink attaches a composition of its own
// (the second subtitle line's keeps out of the first line's): all of them.
std::vector<FrameOverlay> overlaysOf(GstBuffer* buffer) {
    std::vector<FrameOverlay> overlays;
    gpointer state = nullptr;
    while (const GstMeta* found = gst_buffer_iterate_meta_filtered(
               buffer, &state, GST_VIDEO_OVERLAY_COMPOSITION_META_API_TYPE)) {
        const auto* meta = reinterpret_cast<const GstVideoOverlayCompositionMeta*>(found);
        if (meta->overlay)
            appendOverlays(meta->overlay, overlays);
    }
    return overlays;
}

} // namespace namido::media
