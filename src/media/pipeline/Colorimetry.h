#pragma once

// A decoder that states no colour standard leaves GStreamer to assume one from
// the picture's height: BT.709 above 576 lines, BT.601 below, and likewise for
// the chroma siting. Once the scaler has made an HD picture small, its output
// would be read under the other standard, and the scaler and the converter
// after it would convert between the two on every frame, off their fast
// paths. Declaring, in front of the scaler, the standard the decoded picture
// is read with anyway keeps both sides alike and the colours as they were.

#include "media/gst/GstPtr.h"

namespace namido::media {

// The caps with the colorimetry and chroma siting GStreamer would assume for
// them written out, and the parts of a stated colorimetry left unknown filled
// in likewise (an MPEG-2 decoder states "2:0:0:0" for a stream without a
// colour description: a converter then finds no fast path for it); null when
// they already state everything or are no raw video.
CapsPtr withDeclaredColorimetry(GstCaps* caps);

// Declares the assumed colorimetry on every caps event entering the pad.
void declareColorimetryAt(GstPad* pad);

} // namespace namido::media
