/*
 * Implements the helpers that need the operating system. HolderProcess forks a child that opens a
 * file and reports over one pipe, then waits on a second pipe until the parent closes it.
 * ImmutableGuard runs chattr when constructed and undoes it when destroyed.
 */
#include "UnicodeTestSupport.h"

#include "unicode/wsStream.h"

#include <QFile>

#include <cstdlib>

#include <sys/wait.h>
#include <unistd.h>

namespace namido::test {

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray ReadFileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void WriteFileBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

namespace {

// Leaves through _exit, so the child never returns into the test run it was forked from or runs
// its exit handlers.
[[noreturn]] void RunHolder(const QString& path, uint16_t mode, int ready, int release) {
    char answer = '0';
    try {
        TFileStreamW stream(path, mode);
        if (mode == fmCreate)
            stream.writeBuffer("held", 4);
        // Set only once the stream is open and any writing is done; an EStreamError before this
        // leaves '0' to be sent below.
        answer = '1';
        if (::write(ready, &answer, 1) != 1)
            ::_exit(1);
        char ignored;
        // Blocks until the write end is closed, when read returns 0.
        while (::read(release, &ignored, 1) > 0) {
        }
        ::_exit(0);
    } catch (const EStreamError&) {
    }
    if (::write(ready, &answer, 1) != 1)
        ::_exit(1);
    ::_exit(0);
}

} // namespace

HolderProcess::HolderProcess(const QString& path, uint16_t mode) {
    int ready[2];
    int release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0)
        return;
    pid_ = ::fork();
    // The child must close its copy of release[1], or its own read would never see the end of the
    // pipe.
    if (pid_ == 0) {
        ::close(ready[0]);
        ::close(release[1]);
        RunHolder(path, mode, ready[1], release[0]);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char answer = '0';
    // Blocks until the child has opened the file or failed to.
    holding_ = pid_ > 0 && ::read(ready[0], &answer, 1) == 1 && answer == '1';
    ::close(ready[0]);
}

HolderProcess::~HolderProcess() {
    // Closing comes first: waiting before it would block forever, as the child ends only after the
    // pipe closes.
    if (release_ >= 0)
        ::close(release_);
    if (pid_ > 0)
        ::waitpid(pid_, nullptr, 0);
}

namespace {

bool Chattr(const char* change, const QString& path) {
    const QByteArray command =
        QByteArray("chattr ") + change + " '" + QFile::encodeName(path) + "' 2>/dev/null";
    return std::system(command.constData()) == 0;
}

} // namespace

ImmutableGuard::ImmutableGuard(const QString& path) : path_(path) {
    active_ = Chattr("+i", path_);
}

// Clears only what was set here; while the attribute stays, the file cannot be deleted.
ImmutableGuard::~ImmutableGuard() {
    if (active_)
        Chattr("-i", path_);
}

} // namespace namido::test
