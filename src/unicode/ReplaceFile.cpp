#include "unicode/ReplaceFile.h"

#include "unicode/wsFileOp.h"
#include "unicode/wsStream.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace namido {
namespace {

constexpr int kMaxLinkDepth = 40;
constexpr int kMaxNameAttempts = 100;

// The file that a chain of symbolic links leads to, as an absolute path.
QString FollowLinks(const QString& path) {
    QString current = ExpandFileNameW(path);
    for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
        const QFileInfo info(current);
        if (!info.isSymLink())
            break;
        current = ExpandFileNameW(info.symLinkTarget());
    }
    return current;
}

QString RandomSuffix() {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString suffix;
    for (int i = 0; i < 8; ++i)
        suffix.append(QLatin1Char(kLetters[QRandomGenerator::global()->bounded(62)]));
    return suffix;
}

// A new hidden file beside `target`, removed again unless it is committed.
class TemporaryBeside {
public:
    explicit TemporaryBeside(const QString& target) {
        const qsizetype slash = target.lastIndexOf(QLatin1Char('/'));
        const QString prefix = target.left(slash + 1) + QLatin1Char('.') + target.mid(slash + 1);
        for (int attempt = 1; !stream_; ++attempt) {
            const QString candidate = prefix + QLatin1Char('.') + RandomSuffix();
            try {
                stream_ = TFileStreamW::CreateNew(candidate);
                path_ = candidate;
            } catch (const EFCreateError& error) {
                if (error.errorCode() != EEXIST || attempt >= kMaxNameAttempts)
                    throw;
            }
        }
    }
    ~TemporaryBeside() {
        if (!committed_)
            ::unlink(QFile::encodeName(path_).constData());
    }
    TemporaryBeside(const TemporaryBeside&) = delete;
    TemporaryBeside& operator=(const TemporaryBeside&) = delete;

    TFileStreamW& stream() { return *stream_; }
    bool commitAs(const QString& target) {
        committed_ = ::rename(QFile::encodeName(path_).constData(),
                              QFile::encodeName(target).constData()) == 0;
        return committed_;
    }

private:
    std::unique_ptr<TFileStreamW> stream_;
    QString path_;
    bool committed_ = false;
};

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

bool ReplaceFileContentsW(const QString& path, const QByteArray& contents) {
    if (path.isEmpty())
        return false;
    const QString target = FollowLinks(path);
    struct stat old {};
    const bool exists = ::stat(QFile::encodeName(target).constData(), &old) == 0;
    if (exists && (!S_ISREG(old.st_mode) || FileIsReadOnlyW(target)))
        return false;
    try {
        std::unique_ptr<TFileStreamW> oldFile;
        if (exists)
            oldFile = std::make_unique<TFileStreamW>(target, fmOpenWrite | fmShareExclusive);
        TemporaryBeside temporary(target);
        temporary.stream().writeBuffer(contents.constData(), contents.size());
        if (exists)
            TakeOverIdentity(temporary.stream().handle(), old);
        return ::fsync(temporary.stream().handle()) == 0 && temporary.commitAs(target);
    } catch (const EStreamError&) {
        return false;
    }
}

} // namespace namido
