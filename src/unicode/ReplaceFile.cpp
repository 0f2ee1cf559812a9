/*
 * Replaces a file by writing a hidden temporary file beside it, flushing that to disk and renaming
 * it over the target, so the name leads to either the old or the new contents, not to a partial
 * file. ReplaceFileContentsOrThrowW checks the path, follows links and clears leftovers before it
 * writes. Until the rename succeeds, the temporary file's destructor deletes it, whatever error
 * ends the save. ReplaceFileContentsW wraps the same work and reports a bool.
 */
#include "unicode/ReplaceFile.h"

#include "unicode/NativePaths.h"

#include "unicode/wsFileOp.h"
#include "unicode/wsStream.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace namido {
namespace {

constexpr int kMaxNameAttempts = 100;
// Shared by RandomSuffix and IsTemporaryNameOf; the cleanup recognizes temporary files by this
// length.
constexpr int kSuffixLength = 8;
constexpr time_t kAbandonedAfterSeconds = 10;

QString RandomSuffix() {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString suffix;
    // bounded(62) gives 0 to 61: the 52 letters and 10 digits, without the terminating null.
    for (int i = 0; i < kSuffixLength; ++i)
        suffix.append(QLatin1Char(kLetters[QRandomGenerator::global()->bounded(62)]));
    return suffix;
}

// A new hidden file beside `target`, removed again unless it is committed.
class TemporaryBeside {
public:
    explicit TemporaryBeside(const QString& target) {
        const qsizetype slash = target.lastIndexOf(QLatin1Char('/'));
        // "/home/a/x.txt" gets a name like "/home/a/.x.txt.Ab3dEf9h". Staying in the same folder
        // matters, since a rename cannot cross file systems.
        const QString prefix = target.left(slash + 1) + QLatin1Char('.') + target.mid(slash + 1);
        for (int attempt = 1; !stream_; ++attempt) {
            const QString candidate = prefix + QLatin1Char('.') + RandomSuffix();
            try {
                stream_ = TFileStreamW::CreateNew(candidate);
                path_ = candidate;
            } catch (const EFCreateError& error) {
                // Only a name already taken is worth another try; other errors, and the hundredth
                // collision, go to the caller.
                if (error.errorCode() != EEXIST || attempt >= kMaxNameAttempts)
                    throw;
            }
        }
    }
    ~TemporaryBeside() {
        if (!committed_)
            ::unlink(NativeFromPath(path_).constData());
    }
    TemporaryBeside(const TemporaryBeside&) = delete;
    TemporaryBeside& operator=(const TemporaryBeside&) = delete;

    TFileStreamW& stream() { return *stream_; }
    bool commitAs(const QString& target) {
        // rename replaces an existing target in one step. If it fails, committed_ stays false and
        // the destructor removes the file.
        committed_ =
            ::rename(NativeFromPath(path_).constData(), NativeFromPath(target).constData()) == 0;
        return committed_;
    }

private:
    std::unique_ptr<TFileStreamW> stream_;
    QString path_;
    bool committed_ = false;
};

bool IsTemporaryNameOf(const QByteArray& name, const QByteArray& prefix) {
    // The exact length keeps files of longer names apart: for "x.txt", the temporary file
    // ".x.txt.bak.Ab3dEf9h" of "x.txt.bak" has the right prefix but is too long.
    if (name.size() != prefix.size() + kSuffixLength || !name.startsWith(prefix))
        return false;
    return std::all_of(name.begin() + prefix.size(), name.end(),
                       [](char c) { return std::isalnum(uchar(c)) != 0; });
}

// A temporary file beside `target` that a save killed before its end left
// behind: this user's own plain file, not written for a while, and held by no
// save in progress (a save keeps its temporary file locked).
bool IsAbandoned(int folder, const char* name) {
    struct stat info {};
    if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != ::geteuid() || ::time(nullptr) - info.st_mtime < kAbandonedAfterSeconds)
        return false;
    // The name may have changed since fstatat: O_NOFOLLOW refuses a link, and O_NONBLOCK keeps a
    // pipe from blocking the open.
    const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The lock is only a probe: getting it without waiting shows that nobody else holds one, and
    // closing the descriptor gives it up.
    const bool unlocked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return unlocked;
}

// Leftovers of earlier saves of `target` that were killed halfway.
void RemoveAbandonedTemporaries(const QString& target) {
    const qsizetype slash = target.lastIndexOf(QLatin1Char('/'));
    // For a file directly in the root the slash is at 0; the minimum of 1 keeps "/" as the folder.
    const QByteArray folderPath = NativeFromPath(target.left(std::max<qsizetype>(slash, 1)));
    const QByteArray prefix = '.' + NativeFromPath(target.mid(slash + 1)) + '.';
    DIR* folder = ::opendir(folderPath.constData());
    // Cleanup is a side task: a folder that cannot be listed, or a leftover that cannot be
    // deleted, does not stop the save.
    if (!folder)
        return;
    while (const dirent* entry = ::readdir(folder)) {
        if (IsTemporaryNameOf(entry->d_name, prefix) && IsAbandoned(::dirfd(folder), entry->d_name))
            ::unlinkat(::dirfd(folder), entry->d_name, 0);
    }
    ::closedir(folder);
}

// If the old owner cannot be restored, the mode is set again without the set-user-ID, set-group-ID
// and sticky bits, so 04755 ends as 0755 and the program does not run with the saving user's
// rights.
void TakeOverIdentity(int fd, const struct stat& old) {
    ::fchmod(fd, old.st_mode & 07777);
    struct stat now {};
    if (::fstat(fd, &now) == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid)) {
        // Only a privileged process may give the file away; else it stays ours.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0)
            ::fchmod(fd, old.st_mode & 0777);
    }
}

} // namespace

void ReplaceFileContentsOrThrowW(const QString& path, const QByteArray& contents) {
    if (path.isEmpty())
        throw CreateError(path, ENOENT);
    // A link of another user is never written through, also when it dangles.
    if (IsForeignLinkW(path))
        throw CreateError(path, EPERM);
    // The rename must hit the file itself; on the link's own name it would replace the link.
    const QString target = FollowLinksW(path);
    struct stat old {};
    const bool exists = ::stat(NativeFromPath(target).constData(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        throw CreateError(path, EISDIR);
    // Renaming needs write permission on the folder only, so a read-only file would be replaced
    // without this test.
    if (exists && (!S_ISREG(old.st_mode) || FileIsReadOnlyW(target)))
        throw CreateError(path, EACCES);
    RemoveAbandonedTemporaries(target);
    try {
        // Declared outside the `if` so that the old file, once opened for writing, stays open
        // until after the rename.
        std::unique_ptr<TFileStreamW> oldFile;
        if (exists)
            oldFile = std::make_unique<TFileStreamW>(target, fmOpenWrite | fmShareExclusive);
        TemporaryBeside temporary(target);
        temporary.stream().writeBuffer(contents.constData(), contents.size());
        if (exists)
            TakeOverIdentity(temporary.stream().handle(), old);
        // The data must reach the disk before the name does, or a crash could leave the name on an
        // incomplete file. If fsync fails the rename is not tried, and errno belongs to whichever
        // call failed.
        if (::fsync(temporary.stream().handle()) != 0 || !temporary.commitAs(target))
            throw CreateError(path, errno);
    } catch (const EFOpenError& error) {
        // Reports the caller's path in place of the internal name, keeping the error code.
        throw CreateError(path, error.errorCode());
    } catch (const EFCreateError& error) {
        throw CreateError(path, error.errorCode());
    }
}

bool ReplaceFileContentsW(const QString& path, const QByteArray& contents) {
    try {
        // Exceptions that are not an EStreamError still reach the caller.
        ReplaceFileContentsOrThrowW(path, contents);
        return true;
    } catch (const EStreamError&) {
        return false;
    }
}

} // namespace namido
