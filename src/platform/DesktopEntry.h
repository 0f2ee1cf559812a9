#pragma once

// Desktop entries (the .desktop files through which Linux desktops start a
// program for a file), written as the Desktop Entry Specification requires.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace namido {

// The desktop-file id of this program: the name of its entry in every
// applications folder. An entry in the user's own folder hides the installed
// one of the same id.
inline constexpr char16_t kDesktopFileId[] = u"namido3.desktop";

struct DesktopEntry {
    QString name;
    QString program; // absolute path of the executable
    QString icon;    // icon theme name
    QStringList mimeTypes;
    QStringList categories;
};

// One argument of an Exec key as written in the entry: quoted when it holds a
// character the desktop's launcher treats specially, with the escapes of both
// the Exec quoting and the string value, and '%' doubled.
QString ExecArgument(const QString& argument);

// The whole entry: a program started with one file (%f) per launch.
QByteArray DesktopEntryText(const DesktopEntry& entry);

} // namespace namido
