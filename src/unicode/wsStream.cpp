#include "unicode/wsStream.h"

#include "unicode/NativePaths.h"

#include "unicode/SysError.h"
#include "unicode/TextCodecs.h"
#include "unicode/wsFileOp.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace namido {
namespace {

constexpr uint16_t kAccessMask = 0x03;
constexpr uint16_t kSharingMask = 0xF0;

// The path as the message shows it: absolute, and through the 8-bit code page,
// so that characters it lacks show as "?".
QString MessagePath(const QString& fileName) {
    return FromAnsi(ToAnsi(ExpandFileNameW(fileName)));
}

[[noreturn]] void FailOpen(const QString& fileName, int errorCode) {
    throw EFOpenError(QStringLiteral("ファイル \"%1\" は開けません。%2")
                          .arg(MessagePath(fileName), SysErrorMessage(errorCode)),
                      errorCode);
}

[[noreturn]] void FailCreate(const QString& fileName, int errorCode) {
    throw CreateError(fileName, errorCode);
}

int AccessFlags(uint16_t mode) {
    switch (mode & kAccessMask) {
    case 0:
        return O_RDONLY;
    case 1:
        return O_WRONLY;
    default:
        return O_RDWR;
    }
}

// Shared when the stream lets others do all it does itself, else exclusive.
// Even a stream that forbids nothing takes a lock, so that a stream that
// forbids everything keeps it out and is kept out by it.
int LockOperation(uint16_t mode) {
    const uint16_t sharing = mode & kSharingMask;
    const bool readsOnly = (mode & kAccessMask) == 0;
    if (sharing == fmShareDenyNone || (sharing == fmShareDenyWrite && readsOnly))
        return LOCK_SH;
    return LOCK_EX;
}

bool TryLock(int fd, int operation) {
    int result;
    do {
        result = ::flock(fd, operation | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

int OpenFile(const QString& fileName, int flags) {
    int fd;
    do {
        fd = ::open(NativeFromPath(fileName).constData(), flags | O_CLOEXEC | O_NOCTTY, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Closes `fd` and returns the errno value of the step that failed before.
int CloseAfterFailure(int fd) {
    const int error = errno;
    ::close(fd);
    return error;
}

// The lock comes before the truncation, so that a file another process holds
// keeps its content.
int CreateHandle(const QString& fileName) {
    const int fd = OpenFile(fileName, O_RDWR | O_CREAT);
    if (fd < 0)
        FailCreate(fileName, errno);
    if (!TryLock(fd, LOCK_EX) || ::ftruncate(fd, 0) != 0)
        FailCreate(fileName, CloseAfterFailure(fd));
    return fd;
}

int OpenHandle(const QString& fileName, uint16_t mode) {
    // A refused mode reports whatever error the thread recorded last.
    const int lastError = errno;
    if ((mode & kAccessMask) > 2 || (mode & kSharingMask) > fmShareDenyNone)
        FailOpen(fileName, lastError);
    const int fd = OpenFile(fileName, AccessFlags(mode));
    if (fd < 0)
        FailOpen(fileName, errno);
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        errno = EISDIR;
        FailOpen(fileName, CloseAfterFailure(fd));
    }
    if (!TryLock(fd, LockOperation(mode)))
        FailOpen(fileName, CloseAfterFailure(fd));
    return fd;
}

int CreateNewHandle(const QString& fileName) {
    const int fd = OpenFile(fileName, O_RDWR | O_CREAT | O_EXCL);
    if (fd < 0)
        FailCreate(fileName, errno);
    if (!TryLock(fd, LOCK_EX))
        FailCreate(fileName, CloseAfterFailure(fd));
    return fd;
}

} // namespace

EFCreateError CreateError(const QString& fileName, int errorCode) {
    return EFCreateError(QStringLiteral("ファイル \"%1\" を作成できません。%2")
                             .arg(MessagePath(fileName), SysErrorMessage(errorCode)),
                         errorCode);
}

TFileStreamW::TFileStreamW(const QString& fileName, uint16_t mode, uint32_t /*rights*/)
    : THandleStream(mode == fmCreate ? CreateHandle(fileName) : OpenHandle(fileName, mode)) {}

TFileStreamW::TFileStreamW(const QString& fileName, NewFileTag)
    : THandleStream(CreateNewHandle(fileName)) {}

TFileStreamW::~TFileStreamW() {
    if (FHandle >= 0)
        ::close(FHandle);
}

std::unique_ptr<TFileStreamW> TFileStreamW::CreateNew(const QString& fileName) {
    return std::unique_ptr<TFileStreamW>(new TFileStreamW(fileName, NewFileTag{}));
}

} // namespace namido
