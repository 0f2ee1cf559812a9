#include "media/subtitles/SubtitleCues.h"

#include <algorithm>

namespace namido::media {

namespace {

// Kept cues: a whole film's text is far below this; bitmaps make room by
// forgetting the earliest.
constexpr std::size_t kKeptBytes = 16 * 1024 * 1024;
constexpr std::size_t kKeptCues = 20000;

bool isTimed(GstBuffer* cue) {
    return GST_BUFFER_PTS_IS_VALID(cue) && GST_BUFFER_DURATION_IS_VALID(cue);
}

// The subtitles' own time shown at a picture's time, `offset` later.
GstClockTime subtitleTimeAt(GstClockTime pictureTime, GstClockTimeDiff offset) {
    if (offset > 0 && GstClockTime(offset) > pictureTime)
        return 0;
    return GstClockTime(GstClockTimeDiff(pictureTime) - offset);
}

} // namespace

void SubtitleCues::streamStarted(const std::string& streamId) {
    const std::lock_guard lock(mutex_);
    if (streamId == streamId_)
        return;
    streamId_ = streamId;
    kept_.clear();
    keptBytes_ = 0;
}

void SubtitleCues::switchStream(const std::string& streamId) {
    const std::lock_guard lock(mutex_);
    streamId_ = streamId;
    kept_.clear();
    keptBytes_ = 0;
}

void SubtitleCues::flushed() {
    const std::lock_guard lock(mutex_);
    hasArrived_ = false;
}

std::vector<BufferPtr> SubtitleCues::segmentStarted(const GstSegment& segment) {
    const std::lock_guard lock(mutex_);
    std::vector<BufferPtr> across;
    if (segment.format != GST_FORMAT_TIME || segment.rate < 0)
        return across;
    segmentStart_ = segment.start;
    awaitingSegment_ = false;
    // Those from the segment's start on come from upstream again. Shown later
    // than their times, cues that ended before the start may still be to show.
    const GstClockTime shownFirst = subtitleTimeAt(segmentStart_, offset_);
    for (const auto& [start, cue] : kept_) {
        if (start >= segmentStart_)
            break;
        if (start + GST_BUFFER_DURATION(cue.get()) > shownFirst)
            across.emplace_back(gst_buffer_copy(cue.get()));
    }
    return across;
}

void SubtitleCues::keep(GstBuffer* cue) {
    if (!isTimed(cue))
        return;
    const std::lock_guard lock(mutex_);
    const GstClockTime start = GST_BUFFER_PTS(cue);
    if (auto old = kept_.find(start); old != kept_.end()) {
        keptBytes_ -= gst_buffer_get_size(old->second.get());
        kept_.erase(old);
    }
    // A copy of the buffer's times (its text is shared): a renderer clips the
    // times of the one passed on in place.
    kept_.emplace(start, BufferPtr(gst_buffer_copy(cue)));
    keptBytes_ += gst_buffer_get_size(cue);
    while (!kept_.empty() && (keptBytes_ > kKeptBytes || kept_.size() > kKeptCues)) {
        keptBytes_ -= gst_buffer_get_size(kept_.begin()->second.get());
        kept_.erase(kept_.begin());
    }
}

void SubtitleCues::arrived(GstClockTime end) {
    {
        const std::lock_guard lock(mutex_);
        if (awaitingSegment_)
            return;
        const GstClockTime upTo = GST_CLOCK_TIME_IS_VALID(end) ? end : G_MAXUINT64;
        arrivedUpTo_ = hasArrived_ ? std::max(arrivedUpTo_, upTo) : upTo;
        hasArrived_ = true;
    }
    changed_.notify_all();
}

bool SubtitleCues::startsLater(GstBuffer* cue) const {
    const std::lock_guard lock(mutex_);
    return GST_BUFFER_PTS_IS_VALID(cue) &&
           GST_BUFFER_PTS(cue) > subtitleTimeAt(segmentStart_, offset_);
}

void SubtitleCues::pictureFlushing(bool flushing) {
    {
        const std::lock_guard lock(mutex_);
        pictureFlushing_ = flushing;
        if (!flushing) {
            // The subtitles of the old segment say nothing of the new one;
            // the text flushes after the video (a subtitle file) or with it.
            firstPicture_ = true;
            hasArrived_ = false;
            awaitingSegment_ = true;
        }
    }
    changed_.notify_all();
}

void SubtitleCues::waitForCues(GstClockTime pictureTime, std::chrono::milliseconds bound) {
    std::unique_lock lock(mutex_);
    if (!firstPicture_)
        return;
    firstPicture_ = false;
    if (!active_ || !GST_CLOCK_TIME_IS_VALID(pictureTime))
        return;
    changed_.wait_for(lock, bound, [&] {
        return pictureFlushing_ || !active_ ||
               (hasArrived_ && arrivedUpTo_ > subtitleTimeAt(pictureTime, offset_));
    });
}

void SubtitleCues::setOffset(GstClockTimeDiff offset) {
    const std::lock_guard lock(mutex_);
    offset_ = offset;
}

void SubtitleCues::setActive(bool active) {
    {
        const std::lock_guard lock(mutex_);
        active_ = active;
    }
    changed_.notify_all();
}

} // namespace namido::media

namespace namido::media {

void SubtitleCues::restart() {
    const std::lock_guard lock(mutex_);
    streamId_.clear();
    kept_.clear();
    keptBytes_ = 0;
    segmentStart_ = 0;
    hasArrived_ = false;
    awaitingSegment_ = true;
    pictureFlushing_ = false;
    firstPicture_ = true;
    active_ = false;
}

} // namespace namido::media
