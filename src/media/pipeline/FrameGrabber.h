#pragma once

// The frame grabber of snap mode: a bin in the video path that converts the
// video to 32-bit BGRx at its own size, passes every frame on, and keeps the
// newest one, from which a snapshot is copied on the UI thread.
//
// Threads: the streaming thread only swaps the newest frame into a one-slot
// keeper under its mutex (a reference, no copy); currentFrame(), on the UI
// thread, takes a reference of its own under the same mutex and copies the
// picture after letting go of it.

#include "media/gst/GstPtr.h"

#include <QImage>

#include <memory>
#include <optional>

namespace namido::media {

struct FrameKeeper; // the one-slot keeper, shared with the pad probe

class FrameGrabber {
public:
    // Throws MissingElement when an element GStreamer needs is not installed.
    FrameGrabber();
    ~FrameGrabber();
    FrameGrabber(const FrameGrabber&) = delete;
    FrameGrabber& operator=(const FrameGrabber&) = delete;

    // The bin, named "SampleGrabber1"; the pipeline takes its own reference.
    GstElement* element() const { return bin_.get(); }
    // Drops the kept frame: a new file shows nothing until its first frame.
    void forget();
    // A copy of the newest frame that passed, at the video's own size (pixel
    // aspect not applied), turned upright as its stream's tags say, opaque
    // 32-bit RGB; nullopt before the first frame.
    std::optional<QImage> currentFrame() const;

private:
    std::shared_ptr<FrameKeeper> keeper_;
    ElementPtr bin_;
};

} // namespace namido::media
