#pragma once

// Rules of the settings file that need no window: where it lives, and how a
// stored window rectangle is fitted to the desktop's work area.

#include "platform/SystemFolders.h"

#include <QPoint>
#include <QSize>
#include <QString>

#include <cstdint>

namespace namido {

// Where a copy of the program keeps its settings. A copy carried around (in a
// build folder, on a stick) keeps them beside itself: the program's own path
// with ".ini", when that file exists or the program's folder may be written.
// An installed copy (in a system folder, see IsSystemFolder) and any copy
// that cannot write its folder keep them in namido3.ini of the user's
// configuration folder, so that a copy run by root never writes into /usr.
QString SettingsPath(const QString& programPath, const QString& configHome,
                     const QString& packageLists = kPackageLists);
// $XDG_CONFIG_HOME, or ~/.config.
QString ConfigHome();

// A window's place as stored in the settings file: any 32-bit values.
struct StoredRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// Where and how large a window is shown. Kept apart rather than as a QRect,
// whose right edge of a far-off window would not fit in an int.
struct WindowPlace {
    QPoint topLeft;
    QSize size;
    bool operator==(const WindowPlace&) const = default;
};

// Fits a window rectangle into a work area of the given size, as if the work
// area began at 0, 0: first across, then down. A window that fits is left
// alone, also one reaching partly beyond the area's left or top edge. What no
// window can have, from a damaged or hand-edited file, is mended first: a size
// below `minimum` becomes the minimum, and a window lying wholly beyond the
// left or top edge is brought to it. Sums are taken in 64 bits: no stored
// value can overflow them.
WindowPlace FitToWorkArea(const StoredRect& window, QSize workArea, QSize minimum = QSize(1, 1));

// The font sizes in points that the font dialog offers and accepts.
inline constexpr int kSmallestFontPoints = 1;
inline constexpr int kLargestFontPoints = 512;

} // namespace namido
