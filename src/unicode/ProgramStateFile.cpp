// The state file on disk: read within a bound, written by the settings
// file's rules.

#include "unicode/ProgramStateFile.h"

#include "unicode/NativePaths.h"
#include "unicode/ReplaceFile.h"
#include "unicode/wsFileOp.h"

#include <QDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace namido {
namespace {

enum class ReadOutcome {
    Missing,    // nothing there
    Unreadable, // something there that could not be opened or read
    NotAFile,   // a device, a pipe, a folder: never read
    Read,       // at most kLargestStateFile + 1 bytes of a plain file
};

// Never more than the bound, whatever the file says of its size: a link to
// /dev/zero or to a file of /proc must not make the start read without end.
// A pipe must not make it wait for a writer either.
ReadOutcome ReadBounded(const QString& path, QByteArray& bytes) {
    const int fd =
        ::open(NativeFromPath(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? ReadOutcome::Missing : ReadOutcome::Unreadable;
    struct stat info {};
    ReadOutcome outcome = ReadOutcome::Read;
    if (::fstat(fd, &info) != 0) {
        outcome = ReadOutcome::Unreadable;
    } else if (!S_ISREG(info.st_mode)) {
        outcome = ReadOutcome::NotAFile;
    } else {
        bytes.resize(kLargestStateFile + 1);
        qsizetype filled = 0;
        while (filled < bytes.size()) {
            const ssize_t got = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                outcome = ReadOutcome::Unreadable;
            if (got <= 0)
                break;
            filled += got;
        }
        bytes.truncate(filled);
    }
    ::close(fd);
    return outcome;
}

// A file of another user is theirs to keep, whoever runs the program.
bool BelongsToAnotherUser(const QString& path) {
    struct stat info {};
    return ::stat(NativeFromPath(FollowLinksW(path)).constData(), &info) == 0 &&
           info.st_uid != ::geteuid();
}
} // namespace

QString StateFileBeside(const QString& settingsPath) {
    QString base = settingsPath;
    if (base.endsWith(QLatin1String(".ini")))
        base.chop(4);
    return base + QStringLiteral("-state.json");
}
void ProgramStateFile::load() {
    state_ = stored_ = ProgramState();
    rewrite_ = unread_ = false;
    QByteArray bytes;
    switch (path_.isEmpty() ? ReadOutcome::Missing : ReadBounded(path_, bytes)) {
    case ReadOutcome::Missing:
        return;
    case ReadOutcome::Unreadable:
        unread_ = true;
        return;
    case ReadOutcome::NotAFile:
        rewrite_ = true;
        return;
    case ReadOutcome::Read:
        break;
    }
    if (const std::optional<ProgramState> read = ParseProgramState(bytes))
        state_ = stored_ = *read;
    else
        rewrite_ = true;
}

bool ProgramStateFile::save(bool runsFromFixedDisk) {
    if (!rewrite_ && state_ == stored_)
        return !unread_;
    if (unread_ || !runsFromFixedDisk || path_.isEmpty() || BelongsToAnotherUser(path_))
        return false;
    const QByteArray text = FitProgramState(state_);
    QDir().mkpath(ExtractFileDirW(path_));
    if (!ReplaceFileContentsW(path_, text))
        return false;
    stored_ = state_;
    rewrite_ = false;
    return true;
}
} // namespace namido
