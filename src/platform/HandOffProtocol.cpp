/*
 * Turns paths and activation tokens into byte frames and back. Each frame is a little-endian kind
 * and payload length, then the payload. The reader gathers bytes in whatever pieces they arrive,
 * and each call of next() takes at most one whole frame from the front. A malformed frame breaks
 * the reader for good: it drops what it holds and ignores later input.
 */
#include "platform/HandOffProtocol.h"

#include <QtEndian>

namespace namido::handoff {

namespace {

QByteArray Header(FrameKind kind, qsizetype length) {
    QByteArray header(kHeaderSize, Qt::Uninitialized);
    qToLittleEndian<uint32_t>(static_cast<uint32_t>(kind), header.data());
    qToLittleEndian<uint32_t>(static_cast<uint32_t>(length), header.data() + 4);
    return header;
}

} // namespace

QByteArray EncodePath(const QString& path) {
    // Two bytes for each UTF-16 unit, so "/a" gives a payload length of 4.
    QByteArray payload(path.size() * 2, Qt::Uninitialized);
    qToLittleEndian<char16_t>(path.utf16(), path.size(), payload.data());
    return Header(FrameKind::Path, payload.size()) + payload;
}

QByteArray EncodeActivate(const QByteArray& token) {
    return Header(FrameKind::Activate, token.size()) + token;
}

void FrameReader::append(const QByteArray& bytes) {
    if (!m_broken)
        m_buffer.append(bytes);
}

bool FrameReader::headerIsValid(uint32_t kind, uint32_t length) const {
    switch (static_cast<FrameKind>(kind)) {
    case FrameKind::Path:
        return length <= kMaxPathBytes && length % 2 == 0;
    case FrameKind::Activate:
        return length <= kMaxTokenBytes;
    }
    // A kind off the wire that matches no case ends here.
    return false;
}

std::optional<Frame> FrameReader::decode(FrameKind kind, const QByteArray& payload) {
    if (kind == FrameKind::Activate)
        return Frame{kind, {}, payload};
    QString path(payload.size() / 2, Qt::Uninitialized);
    qFromLittleEndian<char16_t>(payload.constData(), path.size(), path.data());
    if (path.contains(QChar(u'\0')))
        return std::nullopt;
    return Frame{kind, path, {}};
}

std::optional<Frame> FrameReader::next() {
    if (m_broken || m_buffer.size() < kHeaderSize)
        return std::nullopt;
    const auto kind = qFromLittleEndian<uint32_t>(m_buffer.constData());
    const auto length = qFromLittleEndian<uint32_t>(m_buffer.constData() + 4);
    // Judged from the header alone, so an excessive length is refused before its payload is
    // gathered.
    if (!headerIsValid(kind, length)) {
        m_broken = true;
        m_buffer.clear();
        return std::nullopt;
    }
    // The header stays buffered too, and is read again after the next append.
    if (m_buffer.size() < kHeaderSize + qsizetype(length))
        return std::nullopt;
    const QByteArray payload = m_buffer.mid(kHeaderSize, length);
    m_buffer.remove(0, kHeaderSize + length);
    auto frame = decode(static_cast<FrameKind>(kind), payload);
    if (!frame) {
        m_broken = true;
        m_buffer.clear();
    }
    return frame;
}

} // namespace namido::handoff
