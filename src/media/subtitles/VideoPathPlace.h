#pragma once

// A place in the video path where a subtitle renderer is put while a file
// plays: in front of an element of the path (the scaler for bitmaps, the
// conversion for the sink for text). The path stays as built until a
// renderer is wanted there; emptying the graph takes it out again.

#include "media/gst/GstPtr.h"

#include <functional>
#include <memory>
#include <mutex>

namespace namido::media {

struct VideoPathPlace {
    ElementPtr next;     // the renderer goes in front of its sink pad
    ElementPtr renderer; // once made
    bool inserted = false;
};

// Puts the place's renderer between `next` and the pad feeding it, in next's
// bin, as soon as that pad is idle: at once when no buffer is on its way
// through it, else when the one on its way has gone (a paused picture's
// stays until the pipeline flushes). Then runs `inserted`, with `mutex`
// held (the place is guarded by it), in the thread that inserted it.
// `owner` keeps the place alive until then.
void insertWhenIdle(std::shared_ptr<void> owner, std::mutex& mutex, VideoPathPlace& place,
                    std::function<void()> inserted);

// Takes the renderer out and links the path as it was; only while the
// pipeline is in the NULL state. A fresh renderer is made for the next file.
void takeOut(VideoPathPlace& place);

} // namespace namido::media
