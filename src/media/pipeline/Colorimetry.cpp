/*
 * A pad probe replaces caps events that leave colour details open with events whose caps spell
 * them out. The details are GStreamer's own: the caps are parsed without their colorimetry field,
 * and what that parse assumes fills the gaps. No state is kept between events, so caps that come
 * again are worked out again.
 */
#include "media/pipeline/Colorimetry.h"

#include <gst/video/video.h>

namespace namido::media {

namespace {

GstPadProbeReturn onCapsEvent(GstPad* /*pad*/, GstPadProbeInfo* info, gpointer /*data*/) {
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (!event || GST_EVENT_TYPE(event) != GST_EVENT_CAPS)
        return GST_PAD_PROBE_OK;
    GstCaps* caps = nullptr;
    gst_event_parse_caps(event, &caps);
    CapsPtr declared = withDeclaredColorimetry(caps);
    if (!declared)
        return GST_PAD_PROBE_OK;
    GstEvent* replacement = gst_event_new_caps(declared.get());
    // The new event keeps the old one's sequence number, so it still belongs to the same chain of
    // events. The old event is released only now because its caps were borrowed from it; the probe
    // then hands the replacement on in its place.
    gst_event_set_seqnum(replacement, gst_event_get_seqnum(event));
    gst_event_unref(event);
    GST_PAD_PROBE_INFO_DATA(info) = replacement;
    return GST_PAD_PROBE_OK;
}

} // namespace

namespace {

// What GStreamer assumes for the picture when its caps state no colorimetry.
bool assumedColorimetry(GstCaps* caps, GstVideoInfo& info) {
    // The field is removed from a copy, since the caller's caps may be shared and are needed
    // unchanged afterwards.
    CapsPtr bare(gst_caps_copy(caps));
    gst_structure_remove_field(gst_caps_get_structure(bare.get(), 0), "colorimetry");
    return gst_video_info_from_caps(&info, bare.get());
}

// A stated colorimetry with the parts it leaves unknown (a decoder that knows
// the range but not the matrix says "2:0:0:0") filled in as assumed; null
// when it states every part.
GCharPtr completedColorimetry(const char* stated, const GstVideoColorimetry& assumed) {
    GstVideoColorimetry c;
    if (!stated || !gst_video_colorimetry_from_string(&c, stated))
        return GCharPtr(gst_video_colorimetry_to_string(&assumed));
    // Kept to tell whether anything was filled in. For "2:0:0:0" the stated range stays and the
    // three zeros take the assumed matrix, transfer and primaries.
    const GstVideoColorimetry before = c;
    if (c.range == GST_VIDEO_COLOR_RANGE_UNKNOWN)
        c.range = assumed.range;
    if (c.matrix == GST_VIDEO_COLOR_MATRIX_UNKNOWN)
        c.matrix = assumed.matrix;
    if (c.transfer == GST_VIDEO_TRANSFER_UNKNOWN)
        c.transfer = assumed.transfer;
    if (c.primaries == GST_VIDEO_COLOR_PRIMARIES_UNKNOWN)
        c.primaries = assumed.primaries;
    if (gst_video_colorimetry_is_equal(&c, &before))
        return nullptr;
    return GCharPtr(gst_video_colorimetry_to_string(&c));
}

} // namespace

CapsPtr withDeclaredColorimetry(GstCaps* caps) {
    // Fixed caps have one structure with one height, without which no single standard could be
    // assumed.
    if (!caps || !gst_caps_is_fixed(caps))
        return nullptr;
    const GstStructure* s = gst_caps_get_structure(caps, 0);
    GstVideoInfo info;
    if (!gst_structure_has_name(s, "video/x-raw") || !assumedColorimetry(caps, info))
        return nullptr;
    const GCharPtr colorimetry =
        completedColorimetry(gst_structure_get_string(s, "colorimetry"), info.colorimetry);
    const bool hasChromaSite = gst_structure_has_field(s, "chroma-site");
    const GCharPtr chromaSite(gst_video_chroma_site_to_string(info.chroma_site));
    // A stated chroma site is left alone, and a site without a name gives null and is not written.
    const bool addChromaSite = !hasChromaSite && chromaSite;
    if (!colorimetry && !addChromaSite)
        return nullptr;
    CapsPtr declared(gst_caps_copy(caps));
    GstStructure* out = gst_caps_get_structure(declared.get(), 0);
    if (colorimetry)
        gst_structure_set(out, "colorimetry", G_TYPE_STRING, colorimetry.get(), nullptr);
    if (addChromaSite)
        gst_structure_set(out, "chroma-site", G_TYPE_STRING, chromaSite.get(), nullptr);
    return declared;
}

void declareColorimetryAt(GstPad* pad) {
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, onCapsEvent, nullptr, nullptr);
}

} // namespace namido::media
