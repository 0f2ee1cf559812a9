#pragma once

// Subtitles drawn at the size they are shown at. The text renderers
// (textoverlay, assrender) can hand their text over as pictures attached to
// each frame (GstVideoOverlayComposition) instead of blending it into the
// frame, and draw them for the size of the window that a sink tells them in
// its answer to the allocation query. The frame sink takes them so: a small
// video enlarged by the painter, in full screen, gets sharp subtitles, drawn
// once per cue rather than blended into every frame.

#include "media/gst/GstPtr.h"
#include "media/output/VideoFrame.h"

#include <QSize>

#include <vector>

namespace namido::media {

// The caps come with the renderers' pictures attached.
bool carriesOverlays(const GstCaps* caps);

// Caps that take `plain` with the renderers' pictures attached, and without.
CapsPtr withOrWithoutOverlays(const GstCaps* plain);

// Answers an allocation query for caps that carry the pictures: the
// pictures are taken, drawn for an area of `area` device pixels. False for
// any other query, which is left to the sink.
bool answerOverlayAllocation(GstQuery* query, const QSize& area);

// The pictures attached to a buffer, by every renderer that attached them,
// each wrapped without a copy (the image keeps its rectangle).
std::vector<FrameOverlay> overlaysOf(GstBuffer* buffer);

} // namespace namido::media
