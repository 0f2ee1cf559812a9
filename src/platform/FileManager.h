#pragma once

#include <QDBusConnection>
#include <QString>

namespace namido {

// Shows `file` selected in its folder in the desktop's file manager, asked
// through org.freedesktop.FileManager1 on `bus`. Where no file manager answers
// there, the folder is opened with the desktop's default application for
// folders instead. Never waits for the answer and reports nothing.
void ShowInFileManager(const QString& file,
                       const QDBusConnection& bus = QDBusConnection::sessionBus());

} // namespace namido
