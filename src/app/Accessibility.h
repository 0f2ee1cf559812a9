#pragma once

namespace namido {

// Gives screen readers what Qt cannot tell of this program's own controls:
// the knobs as sliders, the two-column menu as a popup menu with its items,
// the main window as a frame. Installed once, before the first window.
void InstallAccessibility();

} // namespace namido
