#pragma once

// What the bar fixtures show (bar-intra.mkv, bar-gop.mp4, bar.mpg): a white
// bar on black whose left edge stands at pixel N of 320 in frame N, 25 frames
// a second, so that any picture of them, at any size, tells its own time.

#include <QImage>

namespace namido::test {

// The time of the frame the picture shows, in seconds, from the bar's left
// edge (the middle of its brightness less half its width); -1 without a bar.
double barSeconds(const QImage& picture);

} // namespace namido::test
