#pragma once

// Rules of the settings file that need no window: where it lives, and how a
// stored window rectangle is fitted to the desktop's work area.

#include <QRect>
#include <QSize>
#include <QString>

namespace namido {

// The program's own path with ".ini" when that file exists or the program's
// folder may be written; otherwise namido3.ini in the user's configuration folder.
QString SettingsPath(const QString& programPath, const QString& configHome);
// $XDG_CONFIG_HOME, or ~/.config.
QString ConfigHome();

// Fits a window rectangle into a work area of the given size, as if the work
// area began at 0, 0: first across, then down. A window that fits is left alone.
QRect FitToWorkArea(QRect window, QSize workArea);

} // namespace namido
