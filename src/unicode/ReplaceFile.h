#pragma once

#include <QByteArray>
#include <QString>

namespace namido {

// Replaces the whole content of the file at `path` (created when missing) so
// that no failure leaves a short or mixed file: the new content goes into a
// temporary file in the same folder, reaches the disk, and is renamed over the
// old file, which keeps its permission bits (and its owner where allowed). A
// symbolic link stays and the file it leads to is replaced, when the link and
// that file belong to this user (IsForeignLinkW); otherwise nothing is written.
// Temporary files of earlier saves that were killed halfway are removed.
//
// Like rewriting the file in place, this needs write access to the old file, a
// file without write permission bits is refused (even for root), and while it
// runs the old file is locked exclusively, so that a stream of another process
// holding it open makes the save fail. Unlike rewriting in place, it also needs
// a folder in which a file can be created.
//
// Returns false on every failure; the old file is then as it was.
bool ReplaceFileContentsW(const QString& path, const QByteArray& contents);

// The same, but a failure throws the file stream's error with the system's
// text: EWriteError when the contents cannot be written (a full disk),
// otherwise EFCreateError naming `path` (not the temporary file, which the
// user never sees). The old file is then as it was.
void ReplaceFileContentsOrThrowW(const QString& path, const QByteArray& contents);

} // namespace namido
