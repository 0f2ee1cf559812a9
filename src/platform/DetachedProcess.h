#pragma once

#include <QString>
#include <QStringList>

namespace namido {

// Starts `program` with `arguments` as a process of its own that this one
// never waits for. Unlike QProcess, every argument reaches the program as the
// exact bytes of the file name it stands for (NativeFromPath), also when the
// name is not valid UTF-8. False when the program could not be started.
bool StartDetachedProcess(const QString& program, const QStringList& arguments);

} // namespace namido
