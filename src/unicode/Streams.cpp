/*
 * Moves bytes between a caller and either a file descriptor or a byte array. The checked calls and
 * the read to the end are built on the virtual read, write, seek and size, so both kinds of stream
 * share them. A handle stream keeps no position of its own: it uses the descriptor's offset, which
 * other users of that descriptor move too. The memory stream counts its position itself and lets
 * it lie past the end, which its read and write allow for.
 */
#include "unicode/Streams.h"

#include "unicode/SysError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace namido {
namespace {

const QString kReadErrorText = QStringLiteral("ストリームの読み込みエラー");
const QString kWriteErrorText = QStringLiteral("ストリームの書き込みエラー");

int Whence(TSeekOrigin origin) {
    switch (origin) {
    case TSeekOrigin::Beginning:
        return SEEK_SET;
    case TSeekOrigin::Current:
        return SEEK_CUR;
    case TSeekOrigin::End:
        break;
    }
    return SEEK_END;
}

// Repeats a read or write (`step`, given the bytes done so far) until `count`
// bytes have moved, the file ends or it fails; returns the bytes moved.
template <typename Step> int64_t TransferAll(int64_t count, Step step) {
    int64_t done = 0;
    // The system may move less than asked, so a request for 10 bytes can take a step of 4 and one
    // of 6. An error after some progress ends the loop just as the end of the file does: the
    // caller sees the smaller count.
    while (done < count) {
        const ssize_t moved = step(done);
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved <= 0)
            break;
        done += moved;
    }
    return done;
}

} // namespace

EStreamError::EStreamError(const QString& message, int errorCode)
    : std::runtime_error(message.toStdString()), message_(message), errorCode_(errorCode) {}

int64_t TStream::size() {
    // The length is found by seeking to the end, so the position is noted first and restored, or
    // the next read would start at the end. A descriptor that cannot seek, such as a pipe, gives
    // -1.
    const int64_t position = seek(0, TSeekOrigin::Current);
    const int64_t end = seek(0, TSeekOrigin::End);
    seek(position, TSeekOrigin::Beginning);
    return end;
}

void TStream::readBuffer(void* buffer, int64_t count) {
    if (count != 0 && read(buffer, count) != count)
        throw EReadError(kReadErrorText);
}

void TStream::writeBuffer(const void* buffer, int64_t count) {
    if (count != 0 && write(buffer, count) != count)
        throw EWriteError(kWriteErrorText, errno);
}

QByteArray TStream::readToEnd() {
    QByteArray bytes;
    // Read straight into place when the stream tells its length; what a file
    // grew by meanwhile, or a stream without a length, comes chunk by chunk.
    const int64_t here = position();
    const int64_t length = here >= 0 ? size() - here : -1;
    if (length > 0) {
        bytes.resize(qsizetype(length));
        const int64_t got = read(bytes.data(), length);
        // Fewer bytes mean an early end or a failure; the array is cut to what arrived, so that no
        // unread tail is returned.
        bytes.resize(qsizetype(std::max<int64_t>(got, 0)));
        if (got < length)
            return bytes;
    }
    char chunk[65536];
    for (int64_t got; (got = read(chunk, sizeof chunk)) > 0;)
        bytes.append(chunk, qsizetype(got));
    return bytes;
}

int64_t THandleStream::read(void* buffer, int64_t count) {
    return TransferAll(count, [&](int64_t done) {
        return ::read(FHandle, static_cast<char*>(buffer) + done, size_t(count - done));
    });
}

int64_t THandleStream::write(const void* buffer, int64_t count) {
    return TransferAll(count, [&](int64_t done) {
        return ::write(FHandle, static_cast<const char*>(buffer) + done, size_t(count - done));
    });
}

int64_t THandleStream::seek(int64_t offset, TSeekOrigin origin) {
    return ::lseek(FHandle, off_t(offset), Whence(origin));
}

void THandleStream::setSize(int64_t size) {
    // A file offset may lie past the end, so seeking first works for growing as well as cutting.
    seek(size, TSeekOrigin::Beginning);
    if (::ftruncate(FHandle, off_t(size)) != 0) {
        // Saved at once: fetching the message calls library functions that may overwrite errno.
        const int error = errno;
        throw EStreamError(SysErrorMessage(error), error);
    }
}

int64_t TMemoryStream::read(void* buffer, int64_t count) {
    // Past the end the plain difference is negative, and std::clamp needs an upper bound of at
    // least 0. With 10 bytes, position 8 and a count of 5, 2 bytes are copied.
    const int64_t available = std::max<int64_t>(0, FMemory.size() - FPosition);
    const int64_t got = std::clamp<int64_t>(count, 0, available);
    if (got > 0)
        std::memcpy(buffer, FMemory.constData() + FPosition, size_t(got));
    FPosition += got;
    return got;
}

int64_t TMemoryStream::write(const void* buffer, int64_t count) {
    if (count <= 0)
        return 0;
    // The array grows only when the write passes its end, and a gap is filled with zeros: 4 bytes,
    // position 6 and a count of 3 give 9 bytes, with bytes 4 and 5 zero.
    if (FPosition + count > FMemory.size())
        FMemory.resize(qsizetype(FPosition + count), '\0');
    std::memcpy(FMemory.data() + FPosition, buffer, size_t(count));
    FPosition += count;
    return count;
}

int64_t TMemoryStream::seek(int64_t offset, TSeekOrigin origin) {
    const int64_t base = origin == TSeekOrigin::Beginning ? 0
                         : origin == TSeekOrigin::Current ? FPosition
                                                          : FMemory.size();
    // Stops at the start but not at the end: in 10 bytes, -3 from the end gives 7 and -20 gives 0.
    FPosition = std::max<int64_t>(0, base + offset);
    return FPosition;
}

void TMemoryStream::setSize(int64_t size) {
    FMemory.resize(qsizetype(std::max<int64_t>(0, size)), '\0');
    FPosition = std::min<int64_t>(FPosition, FMemory.size());
}

} // namespace namido
