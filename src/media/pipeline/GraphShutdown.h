#pragma once

// Taking playbin down to NULL without waiting on a stream that waits for the
// clock.
//
// playbin joins the text streams of a medium in an input-selector that
// synchronises the streams it does not pass on to the clock: such a stream's
// thread waits there until its next cue's time comes. In GStreamer 1.22.0 the
// selector's way to PAUSED cuts that wait short only to start it again, and
// its way to READY does not cut it at all; a sound card's clock stands still
// while paused, so the wait lasts until the cue's time is played, which never
// comes. Taking the pipeline down then waits on the waiting thread for ever
// (a medium with two text tracks, or a track and a subtitle file). Each of
// the selectors' waiting inputs is flushed first; the pipeline is going down,
// so nothing of those streams is lost.

#include <gst/gst.h>

namespace namido::media {

// Sets playbin to NULL, first flushing the inputs its stream combiners hold
// back (any that is not the one they pass on).
void shutDownGraph(GstElement* playbin);

} // namespace namido::media
