#include "SinkTimeline.h"

#include <gst/gst.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace namido::test {
namespace {

GType TimelineTracerType() {
    static const GType type = g_type_register_static_simple(
        GST_TYPE_TRACER, "NamidoSinkTimelineTracer", sizeof(GstTracerClass), nullptr,
        sizeof(GstTracer), nullptr, GTypeFlags(0));
    return type;
}

// The kind of data a sink pad takes; nothing for a pad of another element
// or of other data (text).
std::optional<SinkTimeline::Kind> SinkKind(GstPad* sinkPad) {
    GstElement* element = gst_pad_get_parent_element(sinkPad);
    if (!element)
        return std::nullopt;
    // A bin holding a sink is flagged as one: only the sink itself counts.
    const bool isSink =
        GST_OBJECT_FLAG_IS_SET(element, GST_ELEMENT_FLAG_SINK) && !GST_IS_BIN(element);
    gst_object_unref(element);
    GstCaps* caps = isSink ? gst_pad_get_current_caps(sinkPad) : nullptr;
    if (!caps)
        return std::nullopt;
    const gchar* media = gst_structure_get_name(gst_caps_get_structure(caps, 0));
    std::optional<SinkTimeline::Kind> kind;
    if (g_str_has_prefix(media, "video/"))
        kind = SinkTimeline::Kind::Video;
    else if (g_str_has_prefix(media, "audio/"))
        kind = SinkTimeline::Kind::Audio;
    gst_caps_unref(caps);
    return kind;
}

void NoteBuffer(GstPad* sinkPad, SinkTimeline::Kind kind, GstBuffer* buffer) {
    GstEvent* event = gst_pad_get_sticky_event(sinkPad, GST_EVENT_SEGMENT, 0);
    if (!event)
        return;
    const GstSegment* segment = nullptr;
    gst_event_parse_segment(event, &segment);
    // What of the buffer lies in its segment is what the sink plays, and
    // when: a buffer reaching over the segment's start or stop is cut there.
    const GstClockTime pts = GST_BUFFER_PTS(buffer);
    const GstClockTime last = GST_CLOCK_TIME_IS_VALID(pts) && GST_BUFFER_DURATION_IS_VALID(buffer)
                                  ? pts + GST_BUFFER_DURATION(buffer)
                                  : pts;
    guint64 shownFrom = 0;
    guint64 shownTo = 0;
    if (GST_CLOCK_TIME_IS_VALID(pts) &&
        gst_segment_clip(segment, GST_FORMAT_TIME, pts, last, &shownFrom, &shownTo)) {
        const GstClockTime start = gst_segment_to_running_time(segment, GST_FORMAT_TIME, shownFrom);
        const GstClockTime end = gst_segment_to_running_time(segment, GST_FORMAT_TIME, shownTo);
        if (GST_CLOCK_TIME_IS_VALID(start) && GST_CLOCK_TIME_IS_VALID(end))
            SinkTimeline::instance().note(kind, {qint64(pts), qint64(start), qint64(end)});
    }
    gst_event_unref(event);
}

void OnPush(GObject*, GstClockTime, GstPad* pad, GstBuffer* buffer) {
    GstPad* peer = gst_pad_get_peer(pad);
    if (!peer)
        return;
    if (const auto kind = SinkKind(peer))
        NoteBuffer(peer, *kind, buffer);
    gst_object_unref(peer);
}

void OnPushList(GObject* self, GstClockTime ts, GstPad* pad, GstBufferList* list) {
    for (guint i = 0; i < gst_buffer_list_length(list); ++i)
        OnPush(self, ts, pad, gst_buffer_list_get(list, i));
}

qint64 Gap(const SinkTimeline::Buffer& before, const SinkTimeline::Buffer& after) {
    return after.start - before.end;
}

} // namespace

SinkTimeline::SinkTimeline() {
    gst_init(nullptr, nullptr);
    auto* tracer = static_cast<GstTracer*>(g_object_new(TimelineTracerType(), nullptr));
    gst_object_ref_sink(tracer);
    gst_tracing_register_hook(tracer, "pad-push-pre", G_CALLBACK(OnPush));
    gst_tracing_register_hook(tracer, "pad-push-list-pre", G_CALLBACK(OnPushList));
    gst_object_unref(tracer); // the hooks keep it
}

SinkTimeline& SinkTimeline::instance() {
    static SinkTimeline* timeline = new SinkTimeline; // the hooks outlive every test
    return *timeline;
}

void SinkTimeline::clear() {
    const std::lock_guard lock(mutex_);
    video_.clear();
    audio_.clear();
}

void SinkTimeline::note(Kind kind, const Buffer& buffer) {
    const std::lock_guard lock(mutex_);
    (kind == Kind::Video ? video_ : audio_).append(buffer);
}

QList<SinkTimeline::Buffer> SinkTimeline::buffers(Kind kind) const {
    const std::lock_guard lock(mutex_);
    return kind == Kind::Video ? video_ : audio_;
}

QList<SinkTimeline::Turn> SinkTimeline::turns(Kind kind) const {
    const QList<Buffer> all = buffers(kind);
    QList<Turn> found;
    for (qsizetype i = 1; i < all.size(); ++i) {
        if (all[i].pts < all[i - 1].pts)
            found.append({all[i - 1].pts, all[i].pts, Gap(all[i - 1], all[i])});
    }
    return found;
}

qint64 SinkTimeline::largestGap(Kind kind) const {
    const QList<Buffer> all = buffers(kind);
    qint64 largest = 0;
    for (qsizetype i = 1; i < all.size(); ++i)
        largest = std::max(largest, std::abs(Gap(all[i - 1], all[i])));
    return largest;
}

} // namespace namido::test
