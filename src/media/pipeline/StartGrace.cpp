#include "media/pipeline/StartGrace.h"

#include "media/gst/GstPtr.h"

#include <atomic>

namespace namido::media {

namespace {

// The decoder has caught up once this many pictures in a row came in time
// (the few waiting in the queue behind the scaler come in time even while it
// is still behind).
constexpr int kCaughtUpPictures = 15;

struct Grace {
    GstClockTime maxLateness;
    std::atomic<int> left{0}; // pictures still to show with grace
    int inTime = 0;           // pictures in a row that came in time
};

void deleteGrace(gpointer data) {
    delete static_cast<Grace*>(data);
}

void setStrict(GstElement* sink, const Grace& grace, bool strict) {
    g_object_set(sink, "qos", strict, "max-lateness",
                 strict ? static_cast<gint64>(grace.maxLateness) : gint64(-1), nullptr);
}

void endGrace(GstElement* sink, Grace& grace) {
    grace.left = 0;
    setStrict(sink, grace, true);
}

// Whether the picture reaches the sink before its time: the decoder has
// caught up. False while paused (no clock running) or without a time.
bool comesInTime(GstElement* sink, GstPad* pad, GstBuffer* buffer) {
    if (GST_STATE(sink) != GST_STATE_PLAYING || !GST_BUFFER_PTS_IS_VALID(buffer))
        return false;
    GstClock* clock = gst_element_get_clock(sink);
    GstEvent* segmentEvent = gst_pad_get_sticky_event(pad, GST_EVENT_SEGMENT, 0);
    bool inTime = false;
    if (clock && segmentEvent) {
        const GstSegment* segment = nullptr;
        gst_event_parse_segment(segmentEvent, &segment);
        const GstClockTime runningTime =
            gst_segment_to_running_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer));
        const GstClockTime now = gst_clock_get_time(clock);
        const GstClockTime baseTime = gst_element_get_base_time(sink);
        inTime = GST_CLOCK_TIME_IS_VALID(runningTime) && now < baseTime + runningTime;
    }
    if (segmentEvent)
        gst_event_unref(segmentEvent);
    if (clock)
        gst_object_unref(clock);
    return inTime;
}

// Events and pictures entering the sink, in the streaming thread.
GstPadProbeReturn onInput(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    auto& grace = *static_cast<Grace*>(data);
    const ElementPtr sink(gst_pad_get_parent_element(pad));
    if (!sink)
        return GST_PAD_PROBE_OK;
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
        if (grace.left <= 0)
            return GST_PAD_PROBE_OK;
        grace.inTime =
            comesInTime(sink.get(), pad, GST_PAD_PROBE_INFO_BUFFER(info)) ? grace.inTime + 1 : 0;
        if (--grace.left == 0 || grace.inTime == kCaughtUpPictures)
            endGrace(sink.get(), grace);
        return GST_PAD_PROBE_OK;
    }
    const GstEventType type = GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info));
    if (type == GST_EVENT_STREAM_START || type == GST_EVENT_FLUSH_STOP) {
        grace.left = kGracePictures;
        grace.inTime = 0;
        setStrict(sink.get(), grace, false);
    }
    return GST_PAD_PROBE_OK;
}

} // namespace

void giveStartGrace(GstElement* sink, GstClockTime maxLateness) {
    const PadPtr input(gst_element_get_static_pad(sink, "sink"));
    auto* grace = new Grace{maxLateness};
    gst_pad_add_probe(input.get(),
                      GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER |
                                      GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM |
                                      GST_PAD_PROBE_TYPE_EVENT_FLUSH),
                      onInput, grace, deleteGrace);
}

} // namespace namido::media
