#pragma once

// Desktop entries (the .desktop files through which Linux desktops start a
// program for a file), written as the Desktop Entry Specification requires.

#include <QByteArray>
#include <QString>

namespace namido {

// The desktop-file id of this program: the name of its entry in every
// applications folder. An entry in the user's own folder hides the installed
// one of the same id.
inline constexpr char16_t kDesktopFileId[] = u"namido3.desktop";

// One argument of an Exec key as written in the entry: quoted when it holds a
// character the desktop's launcher treats specially, with the escapes of both
// the Exec quoting and the string value, and '%' doubled.
QString ExecArgument(const QString& argument);

// The installed copy's entry: `templateText` (resources/desktop/namido3.desktop.in)
// with the MIME types of the playable files in place of @MIME_TYPES@.
QByteArray InstalledDesktopEntry(const QByteArray& templateText);
// The same from the template compiled into the program.
QByteArray InstalledDesktopEntry();

// `entry` starting the program at `program` (an absolute path): the program
// of each Exec key and the TryExec key name it, every other line, key and
// translation stays as it was. So an entry of the user's own that hides the
// installed one offers the same types and reads the same, for this copy.
QByteArray WithProgram(const QByteArray& entry, const QString& program);

} // namespace namido
