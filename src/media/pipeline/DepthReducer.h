#pragma once

// The depth reducer: an element in front of the scaler that makes a picture
// of more than 8 bits a component (10-bit HEVC, VP9 and AV1; 12-bit) 8-bit
// and scales it to the size the scaler would make, in one pass of
// libswscale. GStreamer 1.22's scaler and converters have no fast path for
// those formats: they unpack every line to 16-bit AYUV, scale and pack it
// again, which costs more than decoding the 8-bit picture itself. With the
// picture small and 8-bit, the scaler after it passes it on and the
// converters behind it take their fast paths. Every other picture (8-bit,
// interlaced, in memory other than the system's) passes through untouched.
//
// The colours stay the picture's: the colour standard, range and chroma
// siting of the caps are kept, only the depth and the size change (the
// lowest bits are dithered away, as libswscale does).

#include <gst/gst.h>
#include <gst/video/video-format.h>

namespace namido::media {

// A new reducer (floating reference). `scaler`: the scaler that follows it,
// whose output caps tell the size to make; the reducer keeps a reference to
// its source pad.
GstElement* newDepthReducer(GstElement* scaler);

// The format of 8 bits a component that a deeper one is reduced to (the same
// planes and chroma subsampling), or GST_VIDEO_FORMAT_UNKNOWN for a format
// that passes through.
GstVideoFormat reducedFormatOf(GstVideoFormat format);

struct PictureSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const PictureSize&, const PictureSize&) = default;
};

// The size a picture of `input` pixels (of aspect parN/parD) is shown at in
// pixels of aspect outParN/outParD, fitted into `bound` and never enlarged:
// the display aspect is kept.
PictureSize fittedPictureSize(PictureSize input, int parN, int parD, PictureSize bound, int outParN,
                              int outParD);

} // namespace namido::media
