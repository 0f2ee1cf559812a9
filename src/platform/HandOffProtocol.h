#pragma once

// The wire format between a second copy and the running copy.
//
// The second copy sends frames; each frame is an 8-byte header followed by its
// payload:
//   uint32 little-endian  kind     (1 = one path, 2 = come to the front)
//   uint32 little-endian  length   (payload size in bytes)
//   payload               a path: UTF-16LE code units, no terminator, no NUL;
//                         come to the front: the desktop activation token
//                         (UTF-8, may be empty)
// The running copy answers every frame it has handled with the single byte
// kAck. A frame it cannot accept ends the connection without an answer.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace namido::handoff {

enum class FrameKind : uint32_t { Path = 1, Activate = 2 };

inline constexpr int kHeaderSize = 8;
// Far above any real path (PATH_MAX is 4096 bytes) yet small enough that a
// hostile length cannot make the running copy allocate much.
inline constexpr uint32_t kMaxPathBytes = 64 * 1024;
inline constexpr uint32_t kMaxTokenBytes = 4 * 1024;
inline constexpr char kAck = 0x06;

QByteArray EncodePath(const QString& path);
QByteArray EncodeActivate(const QByteArray& token);

struct Frame {
    FrameKind kind;
    QString path;     // for FrameKind::Path
    QByteArray token; // for FrameKind::Activate
};

// Cuts a byte stream into frames. Once the stream is found malformed (unknown
// kind, a length over its cap, an odd path length, a NUL in a path) it stays
// broken: the connection must be dropped.
class FrameReader {
public:
    void append(const QByteArray& bytes);
    // The next complete frame, or nothing when more bytes are needed or the
    // stream is broken.
    std::optional<Frame> next();
    bool broken() const { return m_broken; }
    // True while part of a frame has arrived but not all of it.
    bool midFrame() const { return !m_buffer.isEmpty(); }

private:
    bool headerIsValid(uint32_t kind, uint32_t length) const;
    std::optional<Frame> decode(FrameKind kind, const QByteArray& payload);

    QByteArray m_buffer;
    bool m_broken = false;
};

} // namespace namido::handoff
