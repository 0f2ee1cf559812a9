/*
 * Feeds encoded frames and hand-made bytes to a FrameReader and checks what comes out. Bytes go in
 * through append in pieces of whatever size, and next gives a frame once it is complete, so a
 * caller repeats next until it gives nothing. An empty answer means either that more bytes are
 * needed or that the stream is broken, which broken tells apart.
 */
#include "PeerSupport.h"

#include "platform/HandOffProtocol.h"

#include <QtEndian>
#include <gtest/gtest.h>

namespace namido::handoff {
namespace {

// Kind in the first four bytes, length in the next four, both little-endian. The array starts
// uninitialized, and these two writes fill it.
QByteArray Header(uint32_t kind, uint32_t length) {
    QByteArray header(kHeaderSize, Qt::Uninitialized);
    qToLittleEndian(kind, header.data());
    qToLittleEndian(length, header.data() + 4);
    return header;
}

TEST(HandOffProtocol, FramesSurviveArrivingOneByteAtATime) {
    const QString first = QStringLiteral("/映画/𠮷野家.mp4"); // a surrogate pair too
    const QByteArray stream = EncodePath(first) + EncodePath(QString()) + EncodeActivate("token-9");
    FrameReader reader;
    std::vector<Frame> frames;
    for (const char byte : stream) {
        reader.append(QByteArray(1, byte));
        // The empty path has no bytes after its header, so its frame is complete with the header's
        // last byte.
        while (auto frame = reader.next())
            frames.push_back(*frame);
    }

    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].kind, FrameKind::Path);
    EXPECT_EQ(frames[0].path, first);
    EXPECT_EQ(frames[1].path, QString());
    EXPECT_EQ(frames[2].kind, FrameKind::Activate);
    EXPECT_EQ(frames[2].token, QByteArray("token-9"));
    EXPECT_FALSE(reader.midFrame());
    EXPECT_FALSE(reader.broken());
}

TEST(HandOffProtocol, PathIsLittleEndianUtf16AfterKindAndLength) {
    // Two UTF-16 units make four bytes, hence the length 4. The size is passed explicitly because
    // the literal contains zero bytes.
    EXPECT_EQ(EncodePath(QStringLiteral("/a")),
              QByteArray("\x01\0\0\0\x04\0\0\0/\0a\0", kHeaderSize + 4));
}

TEST(HandOffProtocol, PathAtTheCapIsTaken) {
    FrameReader reader;
    reader.append(EncodePath(QString(kMaxPathBytes / 2, u'x')));
    const auto frame = reader.next();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->path.size(), qsizetype(kMaxPathBytes / 2));
}

TEST(HandOffProtocol, MalformedStreamBreaksForGoodWithoutWaitingForItsBytes) {
    // Several cases end at the header, so they must be refused on it alone. The path over the cap
    // adds 2, not 1, to keep the length even and leave the cap as its only fault. In the plain
    // text, the first four letters are read as an unknown kind.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"unknown kind", Header(3, 2) + "ab"},
        {"kind zero", Header(0, 0)},
        {"path over the cap", Header(1, kMaxPathBytes + 2)},
        {"huge length", Header(1, 0xFFFFFFFFu)},
        {"odd path length", Header(1, 3) + "abc"},
        {"token over the cap", Header(2, kMaxTokenBytes + 1)},
        {"NUL inside a path", EncodePath(QStringLiteral("/a") + QChar(u'\0') + u'b')},
        {"text", "hello, world"},
    };
    for (const auto& bad : cases) {
        SCOPED_TRACE(bad.name);
        FrameReader reader;
        reader.append(bad.bytes);
        EXPECT_FALSE(reader.next());
        EXPECT_TRUE(reader.broken());
        // Nothing after the break is believed.
        reader.append(EncodePath(QStringLiteral("/good")));
        EXPECT_FALSE(reader.next());
    }
}

} // namespace
} // namespace namido::handoff
