#pragma once

// The times of the video frames the decoder has been given, so that a frame
// can be told by its own time.
//
// After an accurate seek the decoder starts at the key frame before the place
// sought and passes on the first frame that runs across it with its time cut
// to that place (the part before it is not in the segment): the picture shown
// then carries the place sought, not its own time. The times of the encoded
// frames, as they enter the decoder from the key frame on, give it back, and
// tell where the frames just before and after it begin, which a frame step
// seeks to exactly.
//
// Threads: fed from the decoder's streaming thread, read from the video's and
// the UI thread, under one mutex.

#include "media/gst/GstPtr.h"

#include <QtGlobal>

#include <mutex>
#include <optional>
#include <set>

namespace namido::media {

class FrameTimes {
public:
    // Stream times in nanoseconds.
    void add(GstClockTime time);
    // A new stream: nothing known.
    void clear();
    // One frame's duration from the stream's frame rate; 0 when unknown (no
    // time is then told, as nothing bounds how far a frame reaches).
    void setFrameDuration(GstClockTime duration);
    GstClockTime frameDuration() const;

    // The own time of the frame that runs across `time` (a time the decoder
    // may have cut to a seek's place); `time` itself when no known frame
    // begins less than a frame before it.
    GstClockTime ownTime(GstClockTime time) const;
    // The frame before and the frame after the one beginning at `time`, when
    // known and less than two frames away.
    std::optional<GstClockTime> before(GstClockTime time) const;
    std::optional<GstClockTime> after(GstClockTime time) const;
    // No frame's time known yet (or a stream whose frames carry none).
    bool empty() const;

    // Keeps the times of the encoded frames entering the decoder behind `pad`
    // (its sink pad) from now on, until the pad goes.
    static void watchDecoderInput(GstPad* pad, std::shared_ptr<FrameTimes> times);

private:
    mutable std::mutex mutex_;
    std::set<GstClockTime> times_;   // guarded by mutex_
    GstClockTime frameDuration_ = 0; // guarded by mutex_
};

} // namespace namido::media
