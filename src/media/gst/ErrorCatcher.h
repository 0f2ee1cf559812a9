#pragma once

// Sees every error message an element of a watched pipeline posts, before any
// bin on its way to the bus can drop it. decodebin drops the errors of an
// element it is still setting up; a demuxer that fails at once (an MP4 cut
// before its index) then fails unseen and the pipeline never prerolls. A
// GStreamer tracer hook on message posting catches those errors too.
//
// The callback runs in the posting thread, under the catcher's lock:
// unwatch() returns only when no callback for the pipeline is running.

#include <gst/gst.h>

#include <functional>

namespace namido::media {

namespace ErrorCatcher {

using Callback = std::function<void(GstMessage* error)>;

void watch(GstElement* pipeline, Callback callback);
void unwatch(GstElement* pipeline);

} // namespace ErrorCatcher

} // namespace namido::media
