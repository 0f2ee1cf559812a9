#pragma once

#include <QString>

namespace namido {

// The recent-files list that Linux desktops share:
// $XDG_DATA_HOME/recently-used.xbel (default ~/.local/share/recently-used.xbel).
QString RecentFilesListPath();

// Records the file in the shared list as used now by this program: a new
// entry, or the existing one for the same file refreshed. Other entries are
// kept, and the list is replaced in one step, never left half-written. A
// list that cannot be read as XBEL is left alone, and every failure is silent.
void AddToRecentFiles(const QString& path);

} // namespace namido
