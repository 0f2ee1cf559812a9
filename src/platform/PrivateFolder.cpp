/*
 * Finds or creates a per-user folder, judging an existing one by its owner and mode bits rather
 * than by its name.
 */
#include "platform/PrivateFolder.h"

#include "unicode/NativePaths.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace namido {

bool EnsurePrivateFolder(const QString& path) {
    const QByteArray native = NativeFromPath(path);
    // EEXIST passes whatever already has that name; the open below then rejects a plain file or a
    // link.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    // Checked and tightened through one descriptor, so that a link swapped in
    // between the check and the change cannot redirect the change.
    const int folder = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return false;
    struct stat info {};
    bool ours = ::fstat(folder, &info) == 0 && info.st_uid == ::geteuid();
    // A mode of 0755 leaves 055 under this mask and is tightened; 0700 leaves 0 and stays. A
    // refused change makes the result false.
    if (ours && (info.st_mode & 077) != 0)
        ours = ::fchmod(folder, 0700) == 0;
    ::close(folder);
    return ours;
}

QString PrivateRuntimeFolder(const QString& program) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isAbsolute() && QFileInfo(runtime).isDir())
        return runtime;
    const QString fallback =
        QStringLiteral("/tmp/%1-%2").arg(program).arg(static_cast<qulonglong>(::geteuid()));
    return EnsurePrivateFolder(fallback) ? fallback : QString();
}

} // namespace namido
