#pragma once

// The first pictures after a start or a seek come late for a moment: the
// decoder's threads start, its pools fill, and a seek decodes from the key
// frame before the target. A video sink with quality of service would then
// drop them, and tell the decoder to drop more, although the decoder keeps up
// once it runs (2160p H.264: one to two seconds of dropped pictures at each
// start). Until a picture comes in time again the sink shows late pictures
// as they come, as mpv does, and asks for nothing; then it keeps time
// strictly again. A decoder that never catches up gets a bounded grace.

#include <gst/gst.h>

namespace namido::media {

// The most pictures shown with grace after a start or a seek (five seconds
// at 30 per second).
inline constexpr int kGracePictures = 150;

// Watches `sink` (a GstBaseSink): from each start of a stream and each flush
// it renders late pictures with quality of service off, until a picture
// comes in time or after kGracePictures, then goes back to `maxLateness`
// with quality of service on.
void giveStartGrace(GstElement* sink, GstClockTime maxLateness);

} // namespace namido::media
