#pragma once

// A file stream opened or created by a UTF-16 path.
//
// The mode word: 0xFFFF creates the file (or empties an existing one) for
// reading and writing, shared with nobody. Any other value opens an existing
// file: bits 0-1 give the access (0 read, 1 write, 2 both; 3 is refused), bits
// 4-7 the sharing (0x00 and 0x10 nobody, 0x20 others may read, 0x30 others may
// write, 0x40 others may read and write; 0x50 and above are refused); the other
// bits are ignored.
//
// Sharing is kept with advisory, non-blocking flock locks, so it binds only
// programs that lock too. A stream that lets others read and write, and one
// that only reads and lets others read, take a shared lock; every other stream
// (the creating one included) takes an exclusive lock. Shared locks admit each
// other, so of two streams that both let others read, one writing, neither is
// refused. A lock that another process holds against this one is the open or
// create error, like any other failure.

#include "unicode/Streams.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace namido {

// The file cannot be opened: "ファイル "<absolute path>" は開けません。<system text>".
class EFOpenError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

// The file cannot be created: "ファイル "<absolute path>" を作成できません。<system text>".
class EFCreateError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

// The error of a file that cannot be created, with the system's text for
// `errorCode`, as a creating stream throws it.
EFCreateError CreateError(const QString& fileName, int errorCode);

inline constexpr uint16_t fmCreate = 0xFFFF;
inline constexpr uint16_t fmOpenRead = 0x0000;
inline constexpr uint16_t fmOpenWrite = 0x0001;
inline constexpr uint16_t fmOpenReadWrite = 0x0002;
inline constexpr uint16_t fmShareCompat = 0x0000;
inline constexpr uint16_t fmShareExclusive = 0x0010;
inline constexpr uint16_t fmShareDenyWrite = 0x0020;
inline constexpr uint16_t fmShareDenyRead = 0x0030;
inline constexpr uint16_t fmShareDenyNone = 0x0040;

class TFileStreamW : public THandleStream {
public:
    // `rights` is accepted for compatibility and changes nothing. Throws
    // EFCreateError (mode fmCreate) or EFOpenError (any other mode).
    TFileStreamW(const QString& fileName, uint16_t mode, uint32_t rights = 0);
    ~TFileStreamW() override;

    // Creates a file that must not exist yet, for reading and writing, shared
    // with nobody. Throws EFCreateError, also when the file exists (EEXIST).
    static std::unique_ptr<TFileStreamW> CreateNew(const QString& fileName);

private:
    struct NewFileTag {};
    TFileStreamW(const QString& fileName, NewFileTag);
};

} // namespace namido
