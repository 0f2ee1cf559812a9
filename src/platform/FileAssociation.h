#pragma once

// Makes this program the desktop's default application for the common video
// file types: a desktop entry of its own in the user's applications folder,
// and the user's choice of application for each type in mimeapps.list.

#include <QString>
#include <QStringList>

#include <array>

namespace namido {

// The file name extensions the association takes over.
inline constexpr std::array<const char16_t*, 9> kAssociatedExtensions = {
    u".mpeg", u".mpg", u".mpe", u".mp2v", u".mpv2", u".mpa", u".asf", u".wmv", u".avi"};

// The MIME types the desktop gives to files with these extensions, as its MIME
// database (shared-mime-info) knows them, each once. An extension the
// database does not know adds nothing.
QStringList AssociatedMimeTypes();

// $XDG_DATA_HOME/applications/namido3.desktop
QString UserDesktopEntryPath();
// $XDG_CONFIG_HOME/mimeapps.list
QString MimeAppsListPath();

// Writes the user's desktop entry for the program at `programPath` (the
// installed entry whole, for this copy) and makes it the default application
// of AssociatedMimeTypes(), keeping every other choice in mimeapps.list; then the desktop's cache
// of applications is refreshed where its tool is installed. Each file is replaced in one step.
// Returns the path of the file that could not be written, where it stopped;
// what was written before stays. Empty when everything was written.
QString AssociateFileTypes(const QString& programPath);

} // namespace namido
