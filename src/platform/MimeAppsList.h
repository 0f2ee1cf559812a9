#pragma once

// The user's choice of application per file type: $XDG_CONFIG_HOME/mimeapps.list
// of the freedesktop.org MIME applications associations.

#include <QString>
#include <QStringList>

namespace namido {

// `text` (the list's contents, possibly empty) with `desktopId` made the
// default application of each of `mimeTypes` in [Default Applications] and
// put first among the applications of each type in [Added Associations].
// Every other line is kept as it was; a missing section is added at the end.
// An earlier line for the same type in those sections is replaced where it
// stood, and later repeats of it are dropped, so that every reader sees the
// same choice. Applying it to its own result changes nothing.
QString WithDefaultApplication(const QString& text, const QString& desktopId,
                               const QStringList& mimeTypes);

} // namespace namido
