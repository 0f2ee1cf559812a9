/*
 * Lists the buffers pushed into the process's sinks, each with the running time it covers and,
 * once its push returns, when the sink took it. OnPush adds the entry before the push and keeps
 * its index and the list's generation in a thread-local; OnPushDone, in the same thread, uses them
 * to set the presented time. clear() raises the generation, so a push begun before it marks
 * nothing in the new list. The queries work on copies taken under the mutex, so they may run while
 * pipelines play.
 */
#include "SinkTimeline.h"

#include <gst/gst.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace namido::test {
namespace {

GType TimelineTracerType() {
    // No fields or methods are added, so the sizes are the parent's; the static keeps the name
    // from being registered twice, which GType refuses.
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

// The buffer on its way into a sink in this thread, from its push to the
// push's return.
struct Pushed {
    GstPad* pad = nullptr;
    SinkTimeline::Kind kind = SinkTimeline::Kind::Video;
    qsizetype place = -1;
    quint64 generation = 0;
};
thread_local Pushed pushed;

qsizetype NoteBuffer(GstPad* sinkPad, SinkTimeline::Kind kind, GstBuffer* buffer) {
    GstEvent* event = gst_pad_get_sticky_event(sinkPad, GST_EVENT_SEGMENT, 0);
    if (!event)
        return -1;
    const GstSegment* segment = nullptr;
    gst_event_parse_segment(event, &segment);
    // What of the buffer lies in its segment is what the sink plays, and
    // when: a buffer reaching over the segment's start or stop is cut there.
    const GstClockTime pts = GST_BUFFER_PTS(buffer);
    // Without a duration the buffer is noted as ending where it starts.
    const GstClockTime last = GST_CLOCK_TIME_IS_VALID(pts) && GST_BUFFER_DURATION_IS_VALID(buffer)
                                  ? pts + GST_BUFFER_DURATION(buffer)
                                  : pts;
    guint64 shownFrom = 0;
    guint64 shownTo = 0;
    qsizetype place = -1;
    // In a segment from 1 s to 3 s with base 5 s, a 40 ms buffer at 2.98 s is cut at 3 s and noted
    // from 6.98 s to 7 s. One wholly outside the segment is left out.
    if (GST_CLOCK_TIME_IS_VALID(pts) &&
        gst_segment_clip(segment, GST_FORMAT_TIME, pts, last, &shownFrom, &shownTo)) {
        const GstClockTime start = gst_segment_to_running_time(segment, GST_FORMAT_TIME, shownFrom);
        const GstClockTime end = gst_segment_to_running_time(segment, GST_FORMAT_TIME, shownTo);
        const GstClockTime stream = gst_segment_to_stream_time(segment, GST_FORMAT_TIME, shownFrom);
        if (GST_CLOCK_TIME_IS_VALID(start) && GST_CLOCK_TIME_IS_VALID(end))
            place = SinkTimeline::instance().note(
                kind, {qint64(pts), qint64(start), qint64(end), -1, qint64(stream)});
    }
    gst_event_unref(event);
    return place;
}

void OnPush(GObject*, GstClockTime, GstPad* pad, GstBuffer* buffer) {
    pushed = {};
    GstPad* peer = gst_pad_get_peer(pad);
    if (!peer)
        return;
    if (const auto kind = SinkKind(peer)) {
        // Read before the buffer is noted: if clear() comes between, the old generation merely
        // leaves the entry unmarked, while reading it afterwards could pair an index of the old
        // list with the new generation and mark another buffer.
        const quint64 generation = SinkTimeline::instance().generation();
        pushed = {pad, *kind, NoteBuffer(peer, *kind, buffer), generation};
    }
    gst_object_unref(peer);
}

void OnPushDone(GObject*, GstClockTime, GstPad* pad, GstFlowReturn result) {
    // A push broken off by a flush returns GST_FLOW_FLUSHING, so its entry keeps -1. An upstream
    // push in the same thread returns later and finds the slot emptied.
    if (pushed.pad == pad && pushed.place >= 0 && result == GST_FLOW_OK)
        SinkTimeline::instance().presented(pushed.kind, pushed.place, pushed.generation);
    pushed = {};
}

void OnPushEvent(GObject*, GstClockTime, GstPad* pad, GstEvent* event) {
    if (GST_EVENT_TYPE(event) != GST_EVENT_FLUSH_START)
        return;
    GstPad* peer = gst_pad_get_peer(pad);
    if (!peer)
        return;
    if (SinkKind(peer))
        SinkTimeline::instance().noteFlush();
    gst_object_unref(peer);
}

void OnPushList(GObject* self, GstClockTime ts, GstPad* pad, GstBufferList* list) {
    for (guint i = 0; i < gst_buffer_list_length(list); ++i)
        OnPush(self, ts, pad, gst_buffer_list_get(list, i));
}

// Positive for a hole, negative for an overlap: an end at 7.00 s and a start at 7.02 s give 20 ms,
// a start at 6.99 s gives -10 ms.
qint64 Gap(const SinkTimeline::Buffer& before, const SinkTimeline::Buffer& after) {
    return after.start - before.end;
}

} // namespace

SinkTimeline::SinkTimeline() {
    gst_init(nullptr, nullptr);
    auto* tracer = static_cast<GstTracer*>(g_object_new(TimelineTracerType(), nullptr));
    gst_object_ref_sink(tracer);
    // G_CALLBACK drops the signature, so the compiler cannot check that a function fits the hook
    // it is named for.
    gst_tracing_register_hook(tracer, "pad-push-pre", G_CALLBACK(OnPush));
    gst_tracing_register_hook(tracer, "pad-push-post", G_CALLBACK(OnPushDone));
    gst_tracing_register_hook(tracer, "pad-push-event-pre", G_CALLBACK(OnPushEvent));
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
    flushes_ = 0;
    ++generation_;
}

qsizetype SinkTimeline::note(Kind kind, const Buffer& buffer) {
    const std::lock_guard lock(mutex_);
    QList<Buffer>& list = kind == Kind::Video ? video_ : audio_;
    list.append(buffer);
    // An index stays good while the list grows, where a pointer would not survive a reallocation.
    return list.size() - 1;
}

void SinkTimeline::presented(Kind kind, qsizetype place, quint64 generation) {
    // Read before the lock is taken, so that waiting for it adds nothing to the time.
    const qint64 at = now();
    const std::lock_guard lock(mutex_);
    QList<Buffer>& list = kind == Kind::Video ? video_ : audio_;
    if (generation == generation_ && place < list.size())
        list[place].presented = at;
}

quint64 SinkTimeline::generation() const {
    const std::lock_guard lock(mutex_);
    return generation_;
}

void SinkTimeline::noteFlush() {
    const std::lock_guard lock(mutex_);
    ++flushes_;
}

int SinkTimeline::flushes() const {
    const std::lock_guard lock(mutex_);
    return flushes_;
}

qint64 SinkTimeline::now() {
    return qint64(gst_util_get_timestamp());
}

QList<SinkTimeline::Buffer> SinkTimeline::buffers(Kind kind) const {
    const std::lock_guard lock(mutex_);
    return kind == Kind::Video ? video_ : audio_;
}

QList<SinkTimeline::Turn> SinkTimeline::turns(Kind kind) const {
    // buffers() takes the lock itself; holding the non-recursive mutex here as well would
    // deadlock.
    const QList<Buffer> all = buffers(kind);
    QList<Turn> found;
    for (qsizetype i = 1; i < all.size(); ++i) {
        // Equal times are no turn. Pictures at 3.96 s and then 1.00 s, the one ending and the
        // other starting at 10 s of running time, give 3.96 s, 1.00 s and a gap of 0.
        if (all[i].pts < all[i - 1].pts)
            found.append({all[i - 1].pts, all[i].pts, Gap(all[i - 1], all[i])});
    }
    return found;
}

qint64 SinkTimeline::largestGap(Kind kind) const {
    const QList<Buffer> all = buffers(kind);
    // Stays 0 with fewer than two buffers; gaps of 5 ms and -12 ms give 12 ms.
    qint64 largest = 0;
    for (qsizetype i = 1; i < all.size(); ++i)
        largest = std::max(largest, std::abs(Gap(all[i - 1], all[i])));
    return largest;
}

} // namespace namido::test
