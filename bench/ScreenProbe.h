#pragma once

// Watches the X screen for the first picture of a benchmark clip: its colour
// bars (yellow, cyan and magenta together), which neither the grey idle noise
// nor any window frame or control panel shows.

#include <QImage>

namespace bench {

// True when the picture holds a clear area of each of the three bar colours.
bool showsClipColours(const QImage& screen);

// Grabs the whole screen of the display the application is connected to.
QImage grabScreen();

} // namespace bench
