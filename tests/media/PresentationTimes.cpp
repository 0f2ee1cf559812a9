/*
 * Records when audio and video sinks take their buffers, by hooking the pad pushes of every
 * GStreamer pipeline in the process. The hook before a push turns the buffer's timestamp into
 * running and stream time and leaves them in a thread-local; the hook after it, in the same
 * thread, stores them with the clock's reading. The queries scan that list under the mutex the
 * streaming threads write under. Nothing is heard until the first call of instance(), which
 * installs the hooks.
 */
#include "PresentationTimes.h"

#include <gst/base/gstbasesink.h>
#include <gst/gsttracer.h>

#include <algorithm>
#include <optional>

struct NamidoPresentationTracer {
    GstTracer parent;
};
struct NamidoPresentationTracerClass {
    GstTracerClass parent;
};
// GstTracer is abstract, so the hooks need a concrete type; the macro expects the two init
// functions below by exactly these names, even with nothing to set up.
G_DEFINE_TYPE(NamidoPresentationTracer, namido_presentation_tracer, GST_TYPE_TRACER)
static void namido_presentation_tracer_class_init(NamidoPresentationTracerClass* /*klass*/) {}
static void namido_presentation_tracer_init(NamidoPresentationTracer* /*tracer*/) {}

namespace namido::test {

namespace {

using Kind = PresentationTimes::Kind;

// A buffer on its way into a sink, from push-pre to push-post in its thread.
struct Pending {
    GstPad* pad = nullptr;
    Kind kind = Kind::Audio;
    GstClockTime runningTime = GST_CLOCK_TIME_NONE;
    GstClockTime streamTime = GST_CLOCK_TIME_NONE;
};
// One slot per thread: an audio and a video push can both be waiting in their sinks at once, each
// in its own streaming thread.
thread_local Pending pending;

// The kind of the sink a source pad pushes into; nothing for anything else.
std::optional<Kind> sinkKind(GstPad* pad, GstPad*& sinkPad) {
    // The peer comes with a reference that passes to the caller, who must release it even when no
    // kind is returned.
    sinkPad = gst_pad_get_peer(pad);
    if (!sinkPad)
        return std::nullopt;
    GstElement* parent = gst_pad_get_parent_element(sinkPad);
    // A bin's ghost pad fails this test, so a buffer going through one counts once, at the sink
    // inside.
    const bool isSink = parent && GST_IS_BASE_SINK(parent);
    if (parent)
        gst_object_unref(parent);
    GstCaps* caps = isSink ? gst_pad_get_current_caps(sinkPad) : nullptr;
    std::optional<Kind> kind;
    if (caps && !gst_caps_is_empty(caps)) {
        const char* name = gst_structure_get_name(gst_caps_get_structure(caps, 0));
        if (g_str_has_prefix(name, "audio/"))
            kind = Kind::Audio;
        else if (g_str_has_prefix(name, "video/"))
            kind = Kind::Video;
    }
    if (caps)
        gst_caps_unref(caps);
    return kind;
}

// The running and stream times of a buffer entering a sink, by its segment.
void timesAt(GstPad* sinkPad, GstClockTime pts, Pending& into) {
    GstEvent* event = gst_pad_get_sticky_event(sinkPad, GST_EVENT_SEGMENT, 0);
    if (!event)
        return;
    const GstSegment* segment = nullptr;
    gst_event_parse_segment(event, &segment);
    // With a segment starting at 10 s, base 2 s and time 10 s at normal speed, a pts of 12 s has
    // running time 4 s and stream time 12 s. A pts outside the segment gives GST_CLOCK_TIME_NONE,
    // and onPushPost then records nothing.
    into.runningTime = gst_segment_to_running_time(segment, GST_FORMAT_TIME, pts);
    into.streamTime = gst_segment_to_stream_time(segment, GST_FORMAT_TIME, pts);
    gst_event_unref(event);
}

void onPushPre(GObject* /*tracer*/, GstClockTime /*ts*/, GstPad* pad, GstBuffer* buffer) {
    pending = {};
    GstPad* sinkPad = nullptr;
    const std::optional<Kind> kind = sinkKind(pad, sinkPad);
    if (kind && GST_BUFFER_PTS_IS_VALID(buffer)) {
        pending.pad = pad;
        pending.kind = *kind;
        timesAt(sinkPad, GST_BUFFER_PTS(buffer), pending);
    }
    if (sinkPad)
        gst_object_unref(sinkPad);
}

void onPushPost(GObject* /*tracer*/, GstClockTime /*ts*/, GstPad* pad, GstFlowReturn result) {
    // Pushes nest: an upstream pad's push returns after the one into the sink, finds the slot
    // emptied or holding another pad, and records nothing.
    if (pending.pad != pad)
        return;
    if (result == GST_FLOW_OK && GST_CLOCK_TIME_IS_VALID(pending.runningTime))
        PresentationTimes::instance().record(pending.kind, pending.runningTime, pending.streamTime,
                                             PresentationTimes::mark());
    pending = {};
}

void onPushEvent(GObject* /*tracer*/, GstClockTime /*ts*/, GstPad* pad, GstEvent* event) {
    if (GST_EVENT_TYPE(event) != GST_EVENT_FLUSH_START)
        return;
    GstPad* sinkPad = nullptr;
    if (sinkKind(pad, sinkPad))
        PresentationTimes::instance().recordFlush();
    if (sinkPad)
        gst_object_unref(sinkPad);
}

} // namespace

PresentationTimes::PresentationTimes() {
    gst_init(nullptr, nullptr); // once per process, whoever comes first
    auto* tracer =
        static_cast<GstTracer*>(g_object_new(namido_presentation_tracer_get_type(), nullptr));
    gst_tracing_register_hook(tracer, "pad-push-pre", G_CALLBACK(onPushPre));
    gst_tracing_register_hook(tracer, "pad-push-post", G_CALLBACK(onPushPost));
    gst_tracing_register_hook(tracer, "pad-push-event-pre", G_CALLBACK(onPushEvent));
}

PresentationTimes& PresentationTimes::instance() {
    static PresentationTimes* times = new PresentationTimes; // lives as the hooks do
    return *times;
}

void PresentationTimes::restart() {
    const std::lock_guard lock(mutex_);
    presentations_.clear();
    flushes_ = 0;
}

GstClockTime PresentationTimes::mark() {
    return gst_util_get_timestamp();
}

void PresentationTimes::record(Kind kind, GstClockTime runningTime, GstClockTime streamTime,
                               GstClockTime presented) {
    const std::lock_guard lock(mutex_);
    presentations_.push_back({kind, runningTime, streamTime, presented});
}

bool PresentationTimes::firstStreamTime(Kind kind, GstClockTime since,
                                        GstClockTime& streamTime) const {
    const std::lock_guard lock(mutex_);
    for (const Presentation& p : presentations_) {
        if (p.kind == kind && p.presented >= since) {
            streamTime = p.streamTime;
            return true;
        }
    }
    return false;
}

void PresentationTimes::recordFlush() {
    const std::lock_guard lock(mutex_);
    ++flushes_;
}

int PresentationTimes::count(Kind kind, GstClockTime since) const {
    const std::lock_guard lock(mutex_);
    return int(std::count_if(presentations_.begin(), presentations_.end(), [&](const auto& p) {
        return p.kind == kind && p.presented >= since;
    }));
}

bool PresentationTimes::smallestLag(Kind kind, GstClockTime since, GstClockTimeDiff& lag) const {
    const std::lock_guard lock(mutex_);
    int seen = 0;
    for (const Presentation& p : presentations_) {
        if (p.kind != kind || p.presented < since)
            continue;
        // The pipeline's own start time is part of the lag, so it is the difference of two lags
        // that tells: running time 2 s presented at 102 s gives 100 s, and a delay of 300 ms makes
        // it 100.3 s.
        const GstClockTimeDiff thisLag = GST_CLOCK_DIFF(p.runningTime, p.presented);
        // The first match overwrites the caller's value unread; with one to four matches lag is
        // set although the result is false.
        lag = seen++ == 0 ? thisLag : std::min(lag, thisLag);
    }
    return seen >= 5;
}

int PresentationTimes::flushes() const {
    const std::lock_guard lock(mutex_);
    return flushes_;
}

} // namespace namido::test
