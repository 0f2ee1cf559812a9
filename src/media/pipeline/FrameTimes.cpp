#include "media/pipeline/FrameTimes.h"

#include <memory>

namespace namido::media {

namespace {

// A whole film's frames at 60 per second for an hour; beyond that the times
// farthest from the newest go.
constexpr std::size_t kKeptTimes = 216000;

// The probe's own state: the decoder input's segment turns buffer times into
// stream times, as the frame sink turns the pictures' times.
struct DecoderInput {
    std::shared_ptr<FrameTimes> times;
    GstSegment segment;
};

void deleteDecoderInput(gpointer data) {
    delete static_cast<DecoderInput*>(data);
}

GstPadProbeReturn onDecoderInput(GstPad* /*pad*/, GstPadProbeInfo* info, gpointer data) {
    auto* input = static_cast<DecoderInput*>(data);
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
        GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
        // The frames before the segment's start are the ones decoded only
        // to reach it: their times are the ones wanted most.
        guint64 streamTime = 0;
        if (GST_BUFFER_PTS_IS_VALID(buffer) && input->segment.format == GST_FORMAT_TIME &&
            gst_segment_to_stream_time_full(&input->segment, GST_FORMAT_TIME,
                                            GST_BUFFER_PTS(buffer), &streamTime) == 1)
            input->times->add(streamTime);
        return GST_PAD_PROBE_OK;
    }
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) == GST_EVENT_SEGMENT)
        gst_event_copy_segment(event, &input->segment);
    else if (GST_EVENT_TYPE(event) == GST_EVENT_STREAM_START)
        input->times->clear();
    return GST_PAD_PROBE_OK;
}

} // namespace

void FrameTimes::add(GstClockTime time) {
    const std::lock_guard lock(mutex_);
    times_.insert(time);
    if (times_.size() <= kKeptTimes)
        return;
    // The end farther from the time just added.
    if (time - *times_.begin() > *times_.rbegin() - time)
        times_.erase(times_.begin());
    else
        times_.erase(std::prev(times_.end()));
}

void FrameTimes::clear() {
    const std::lock_guard lock(mutex_);
    times_.clear();
}

void FrameTimes::setFrameDuration(GstClockTime duration) {
    const std::lock_guard lock(mutex_);
    frameDuration_ = duration;
}

GstClockTime FrameTimes::frameDuration() const {
    const std::lock_guard lock(mutex_);
    return frameDuration_;
}

GstClockTime FrameTimes::ownTime(GstClockTime time) const {
    const std::lock_guard lock(mutex_);
    auto next = times_.upper_bound(time);
    if (frameDuration_ == 0 || next == times_.begin())
        return time;
    const GstClockTime start = *std::prev(next);
    return time - start < frameDuration_ ? start : time;
}

std::optional<GstClockTime> FrameTimes::before(GstClockTime time) const {
    const std::lock_guard lock(mutex_);
    auto at = times_.lower_bound(time);
    if (frameDuration_ == 0 || at == times_.begin())
        return std::nullopt;
    const GstClockTime previous = *std::prev(at);
    return time - previous < 2 * frameDuration_ ? std::optional(previous) : std::nullopt;
}

std::optional<GstClockTime> FrameTimes::after(GstClockTime time) const {
    const std::lock_guard lock(mutex_);
    auto next = times_.upper_bound(time);
    if (frameDuration_ == 0 || next == times_.end())
        return std::nullopt;
    return *next - time < 2 * frameDuration_ ? std::optional(*next) : std::nullopt;
}

bool FrameTimes::empty() const {
    const std::lock_guard lock(mutex_);
    return times_.empty();
}

void FrameTimes::watchDecoderInput(GstPad* pad, std::shared_ptr<FrameTimes> times) {
    auto* input = new DecoderInput{std::move(times), {}};
    gst_segment_init(&input->segment, GST_FORMAT_UNDEFINED);
    gst_pad_add_probe(
        pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
        onDecoderInput, input, deleteDecoderInput);
}

} // namespace namido::media
