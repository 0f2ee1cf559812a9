#pragma once

// Byte streams: the common interface, a stream over an operating-system file
// descriptor and a stream in memory.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <stdexcept>

namespace namido {

// Every stream failure. what() is the message in UTF-8.
class EStreamError : public std::runtime_error {
public:
    explicit EStreamError(const QString& message, int errorCode = 0);
    const QString& message() const { return message_; }
    // The errno value behind the failure, 0 when there is none.
    int errorCode() const { return errorCode_; }

private:
    QString message_;
    int errorCode_;
};

// A read or write that moved fewer bytes than asked for.
class EReadError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

enum class TSeekOrigin { Beginning, Current, End };

class TStream {
public:
    virtual ~TStream() = default;
    TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;

    // How many bytes were moved; 0 on a failure.
    virtual int64_t read(void* buffer, int64_t count) = 0;
    virtual int64_t write(const void* buffer, int64_t count) = 0;
    // The new position from the start.
    virtual int64_t seek(int64_t offset, TSeekOrigin origin) = 0;
    virtual int64_t size();
    // Cuts or extends the stream.
    virtual void setSize(int64_t size) = 0;

    int64_t position() { return seek(0, TSeekOrigin::Current); }
    void setPosition(int64_t position) { seek(position, TSeekOrigin::Beginning); }

    // Throw EReadError / EWriteError when fewer than `count` bytes move.
    void readBuffer(void* buffer, int64_t count);
    void writeBuffer(const void* buffer, int64_t count);
    // Everything from the position to the end.
    QByteArray readToEnd();
};

// A stream over a file descriptor that someone else opened; it does not close it.
class THandleStream : public TStream {
public:
    explicit THandleStream(int handle) : FHandle(handle) {}
    int handle() const { return FHandle; }

    int64_t read(void* buffer, int64_t count) override;
    int64_t write(const void* buffer, int64_t count) override;
    int64_t seek(int64_t offset, TSeekOrigin origin) override;
    // The position moves to the new end. Throws EStreamError when the file
    // cannot be resized.
    void setSize(int64_t size) override;

protected:
    int FHandle; // -1: no file
};

class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(const QByteArray& bytes) : FMemory(bytes) {}

    // The whole content; it may be changed in place.
    QByteArray& memory() { return FMemory; }
    const QByteArray& memory() const { return FMemory; }

    int64_t read(void* buffer, int64_t count) override;
    int64_t write(const void* buffer, int64_t count) override;
    int64_t seek(int64_t offset, TSeekOrigin origin) override;
    int64_t size() override { return FMemory.size(); }
    // Keeps the position unless it lies past the new end.
    void setSize(int64_t size) override;

private:
    QByteArray FMemory;
    int64_t FPosition = 0;
};

} // namespace namido
