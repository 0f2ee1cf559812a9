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
    gst_event_set_seqnum(replacement, gst_event_get_seqnum(event));
    gst_event_unref(event);
    GST_PAD_PROBE_INFO_DATA(info) = replacement;
    return GST_PAD_PROBE_OK;
}

} // namespace

CapsPtr withDeclaredColorimetry(GstCaps* caps) {
    if (!caps || !gst_caps_is_fixed(caps))
        return nullptr;
    const GstStructure* s = gst_caps_get_structure(caps, 0);
    const bool hasColorimetry = gst_structure_has_field(s, "colorimetry");
    const bool hasChromaSite = gst_structure_has_field(s, "chroma-site");
    GstVideoInfo info;
    if ((hasColorimetry && hasChromaSite) || !gst_structure_has_name(s, "video/x-raw") ||
        !gst_video_info_from_caps(&info, caps))
        return nullptr;
    const GCharPtr colorimetry(gst_video_colorimetry_to_string(&info.colorimetry));
    const GCharPtr chromaSite(gst_video_chroma_site_to_string(info.chroma_site));
    const bool addColorimetry = !hasColorimetry && colorimetry;
    const bool addChromaSite = !hasChromaSite && chromaSite;
    if (!addColorimetry && !addChromaSite)
        return nullptr;
    CapsPtr declared(gst_caps_copy(caps));
    GstStructure* out = gst_caps_get_structure(declared.get(), 0);
    if (addColorimetry)
        gst_structure_set(out, "colorimetry", G_TYPE_STRING, colorimetry.get(), nullptr);
    if (addChromaSite)
        gst_structure_set(out, "chroma-site", G_TYPE_STRING, chromaSite.get(), nullptr);
    return declared;
}

void declareColorimetryAt(GstPad* pad) {
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, onCapsEvent, nullptr, nullptr);
}

} // namespace namido::media
