#pragma once

// Path and file helpers on UTF-16 paths. On Linux the separator is '/', while
// the colon and the backslash are ordinary file-name characters. No function
// here reports an error: every failure is a defined result.

#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <functional>

namespace namido {

// Argument `index` of the command line; 0 is the program's own absolute path.
// An index past the last argument gives the empty string.
QString ParamStrW(int index);
// Number of arguments after the program's own path.
int ParamCountW();

QString ChangeFileExtW(const QString& path, const QString& ext);
QString ExtractFileExtW(const QString& path);
QString ExtractFileDirW(const QString& path);
QString ExtractFileNameW(const QString& path);
// Absolute against the current folder, "." and ".." removed, links not resolved.
QString ExpandFileNameW(const QString& path);
// Linux has no short names: the path itself.
QString ShortPathNameW(const QString& path);

// True when the file carries no write permission bit, when this user may not
// write it, when it cannot be queried, or when it is reached through a symbolic
// link of another user (see IsForeignLinkW).
bool FileIsReadOnlyW(const QString& path);
// True when `path` is a symbolic link, or a chain of them, in which a link or
// the file it leads to belongs to another user than the one running the
// program, or which cannot be followed to its end. Such a file may be read but
// is never written: a link planted in a folder others can write must not
// redirect a write of this user (root above all) to a file of its choosing.
bool IsForeignLinkW(const QString& path);
// The file a chain of symbolic links leads to, absolute; the path itself when
// it is no link.
QString FollowLinksW(const QString& path);
// Last write time in local time packed as a DOS date (high 16 bits) and time
// (low 16 bits); -1 for a missing file, a folder, or a time that cannot be
// packed (before 1980 or after 2107).
int32_t FileAgeW(const QString& path);
// True for an existing regular file or a link to one.
bool PlainFileExistsW(const QString& path);
// The names of the plain files in a folder (links to them included) that this
// user may read, in the folder's own order; empty when the folder cannot be
// read. Names that are not UTF-8 come as PathFromNative gives them.
QStringList ReadableFilesInFolderW(const QString& folder);
// True when the file exists and is not a folder. On a file system that may hang
// (network, optical, removable) the check runs with a time limit and a check
// that does not answer in time counts as false.
bool FileExistsW(const QString& path);

// The time limit for probing a file system that may hang.
inline constexpr std::chrono::milliseconds kSlowProbeLimit{2000};

// Runs `probe` on a worker thread and waits at most `limit` for its answer; a
// probe that does not answer in time counts as false (the worker is left to
// finish on its own).
bool ProbeWithTimeLimit(std::function<bool()> probe, std::chrono::milliseconds limit);

} // namespace namido
