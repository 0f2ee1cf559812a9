#pragma once

#include <QString>

namespace namido {

// Makes sure `path` is a folder that only this user can enter: created with
// mode 0700 when missing; an existing one must be a real folder (not a
// symbolic link) owned by this user, and loses any group or other access.
// False when the folder cannot be made or is not ours: then nothing may be
// placed in it.
bool EnsurePrivateFolder(const QString& path);

// The folder for this user's sockets and locks: $XDG_RUNTIME_DIR when it names
// a folder, else /tmp/<program>-<uid> made private. Empty when neither is usable.
QString PrivateRuntimeFolder(const QString& program);

} // namespace namido
