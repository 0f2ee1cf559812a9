#pragma once

// What the subtitle relay knows of the stream it passes on, for the picture
// shown right after a seek (above all a paused one, which no later frame
// replaces):
//
// - the cues it has passed on, so that a seek into one of them shows it at
//   once: a demuxer starts reading at the video's key frame, after the start
//   of a cue that runs across it, and never sends that cue again;
// - how far the subtitles of the new segment have arrived, so that the first
//   picture after a seek (or the start) can wait, briefly, for the cue of its
//   time instead of being drawn before it comes.
//
// The text side is called from the relay's streaming thread, the picture
// side from the video's; the two meet under one mutex.

#include "media/gst/GstPtr.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace namido::media {

struct GstBufferUnref {
    void operator()(GstBuffer* buffer) const { gst_buffer_unref(buffer); }
};
using BufferPtr = std::unique_ptr<GstBuffer, GstBufferUnref>;

class SubtitleCues {
public:
    // --- text side -----------------------------------------------------------
    // A stream begins: cues of another stream are forgotten.
    void streamStarted(const std::string& streamId);
    // Another stream is shown from now on: what was kept of the stream before
    // is forgotten, and the cues kept next are the new one's (those it
    // brought before it was shown come first, SubtitleInputs.h).
    void switchStream(const std::string& streamId);
    // A flush ended: nothing of the coming segment has arrived yet.
    void flushed();
    // The new segment's start; the kept cues that run across it, to pass on
    // again right after the segment (new references, in time order).
    std::vector<BufferPtr> segmentStarted(const GstSegment& segment);
    // A cue about to be passed on is kept.
    void keep(GstBuffer* cue);
    // The subtitles have arrived up to `end` (a cue's end, the end of a gap;
    // GST_CLOCK_TIME_NONE: all of them, the stream ended).
    void arrived(GstClockTime end);
    // Whether a cue starts after the segment's start: the renderer may then
    // hold it until the picture comes to it, so its arrival is told first.
    bool startsLater(GstBuffer* cue) const;

    // --- picture side ----------------------------------------------------------
    // The video flushes (a seek): its next picture is the first of a segment.
    void pictureFlushing(bool flushing);
    // Called for each picture: the first one after a flush (or the start)
    // waits until the subtitles have arrived up to its time, at most `bound`,
    // and no longer than the video's next flush.
    void waitForCues(GstClockTime pictureTime, std::chrono::milliseconds bound);

    // Without a renderer linked the picture waits for nothing.
    void setActive(bool active);
    // The subtitles are shown `offset` nanoseconds later than their times
    // (earlier when negative): the cue a picture shows is the one of its time
    // less the offset, for the cues passed on again and for the wait.
    void setOffset(GstClockTimeDiff offset);
    // A new file: nothing kept, nothing arrived, its first picture to come.
    void restart();

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::string streamId_;
    std::map<GstClockTime, BufferPtr> kept_; // by start time
    std::size_t keptBytes_ = 0;
    GstClockTime segmentStart_ = 0;
    GstClockTimeDiff offset_ = 0;
    GstClockTime arrivedUpTo_ = 0; // valid when hasArrived_
    bool hasArrived_ = false;
    // After the video flushed, what the text tells counts from its next
    // segment on: cues of the old place may still be under way.
    bool awaitingSegment_ = true;
    bool pictureFlushing_ = false;
    bool firstPicture_ = true;
    bool active_ = false;
};

} // namespace namido::media
