#pragma once

class QString;
class QWidget;

namespace namido {

// Gives screen readers what Qt cannot tell of this program's own controls:
// the knobs and the seek bar as sliders, the two-column menu as a popup menu
// with its items, the main window as a frame, an open popup menu as a child of
// the application. Installed once, before the first window.
void InstallAccessibility();

// Has screen readers say `text` once, now, whatever has the focus: for what
// the program tells of its own accord (the time after a seek, the time asked
// for). Nothing is said of an empty text.
void Announce(QWidget* window, const QString& text);

} // namespace namido
