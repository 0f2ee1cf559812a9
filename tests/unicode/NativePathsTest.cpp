/*
 * Checks the conversion between native file names, which are plain bytes, and QString paths. Valid
 * UTF-8 decodes normally, while each byte outside it becomes the lone surrogate 0xDC00 plus the
 * byte, so that the way back restores the name exactly. A fixed table and random bytes test the
 * round trip, then the same names pass through file URLs. The last test creates a real file with
 * such a name and reaches it through the file functions and TFileStreamW.
 */
#include "unicode/NativePaths.h"

#include "unicode/wsFileOp.h"
#include "unicode/wsStream.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUrl>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace namido {
namespace {

QString Units(std::initializer_list<char16_t> units) {
    QString text;
    for (const char16_t unit : units)
        text.append(QChar(unit));
    return text;
}

struct NameCase {
    const char* name;
    QByteArray bytes;
    QString path;
};

class NativeName : public testing::TestWithParam<NameCase> {};

TEST_P(NativeName, ConvertsBothWaysWithoutLoss) {
    EXPECT_EQ(PathFromNative(GetParam().bytes), GetParam().path);
    EXPECT_EQ(NativeFromPath(GetParam().path), GetParam().bytes);
}

// Byte E9 without its continuation bytes becomes 0xDC00 + 0xE9 = 0xDCE9. C0 AF must not turn into
// "/", which it would spell in overlong form. ED B2 80 would decode to 0xDC80, the unit that
// stands for the single byte 80, so its three bytes are kept apart. F4 90 80 80 would be 0x110000,
// one past the last code point.
INSTANTIATE_TEST_SUITE_P(
    Table, NativeName,
    testing::Values(
        NameCase{"Ascii", "/tmp/a b.mp4", QStringLiteral("/tmp/a b.mp4")},
        NameCase{"Utf8", "/\xE5\x8B\x95\xE7\x94\xBB.mp4", QString::fromUtf8("/動画.mp4")},
        NameCase{"FourBytes", "\xF0\x9F\x8E\xA5", Units({0xD83C, 0xDFA5})},
        NameCase{"Latin1", "caf\xE9.mp4", QStringLiteral("caf") + Units({0xDCE9}) + ".mp4"},
        NameCase{"StrayBytes", "\xFF\xFE", Units({0xDCFF, 0xDCFE})},
        NameCase{"Overlong", "\xC0\xAF", Units({0xDCC0, 0xDCAF})},
        NameCase{"EncodedSurrogate", "\xED\xB2\x80", Units({0xDCED, 0xDCB2, 0xDC80})},
        NameCase{"CutShort", "a\xE6\x97", Units({u'a', 0xDCE6, 0xDC97})},
        NameCase{"PastUnicode", "\xF4\x90\x80\x80", Units({0xDCF4, 0xDC90, 0xDC80, 0xDC80})}),
    [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

TEST(NativePaths, AnyBytesComeBackUnchanged) {
    // The fixed seed makes a failure repeatable.
    QRandomGenerator random(20);
    for (int round = 0; round < 2000; ++round) {
        QByteArray bytes(random.bounded(1, 24), Qt::Uninitialized);
        // The upper bound is exclusive, so bytes run from 1 to 255. Zero is left out because it
        // ends a native path.
        for (char& byte : bytes)
            byte = char(random.bounded(1, 256));
        ASSERT_EQ(NativeFromPath(PathFromNative(bytes)), bytes) << bytes.toHex().toStdString();
    }
}

TEST(NativePaths, ALoneSurrogateOfNoByteBecomesTheReplacementCharacter) {
    // 0xD800 is no low surrogate, and 0xDC10 would mean byte 10, which is ASCII and never needs an
    // escape. Both become U+FFFD. The expected literal is split because "\xBD" would otherwise
    // take the following "b" as a hex digit.
    EXPECT_EQ(NativeFromPath(Units({u'a', 0xD800, u'b', 0xDC10})), "a\xEF\xBF\xBD"
                                                                   "b\xEF\xBF\xBD");
}

TEST(NativePaths, FileUrlsCarryTheNamesBytes) {
    EXPECT_EQ(PathFromFileUrl(QUrl("file:///tmp/caf%E9%20%FF.mp4")),
              QStringLiteral("/tmp/caf") + Units({0xDCE9, u' ', 0xDCFF}) + ".mp4");
    EXPECT_EQ(PathFromFileUrl(QUrl("file:///tmp/%E5%8B%95.mp4")), QString::fromUtf8("/tmp/動.mp4"));
    // Other schemes name no local file and give an empty path.
    EXPECT_EQ(PathFromFileUrl(QUrl("http://host/a.mp4")), QString());
    const QString latin1 = QStringLiteral("/tmp/caf") + Units({0xDCE9}) + ".mp4";
    EXPECT_EQ(FileUrlFromPath(latin1), "file:///tmp/caf%E9.mp4");
    EXPECT_EQ(PathFromFileUrl(QUrl::fromEncoded(FileUrlFromPath(latin1))), latin1);
    // For ordinary names the result must match QUrl's own encoding, including for "#", "%" and
    // "?", which would change the meaning of a URL if left bare.
    for (const char* usual : {"/tmp/A&B c.mp4", "/tmp/[1] {2} #3 100%?.mp4", "/tmp/動 画.mp4"})
        EXPECT_EQ(FileUrlFromPath(QString::fromUtf8(usual)),
                  QUrl::fromLocalFile(QString::fromUtf8(usual)).toEncoded())
            << usual;
}

// Noncharacters are valid in UTF-8 and so in a name; QUrl alone garbles them.
TEST(NativePaths, FileUrlsCarryNoncharacters) {
    for (const char32_t c :
         {U'\uFDD0', U'\uFDEF', U'\uFFFE', U'\U0001FFFF', U'\U000FFFFF', U'\U0010FFFF'}) {
        const QString path = QStringLiteral("/tmp/a") + QString::fromUcs4(&c, 1) + "b c.mp4";
        const QByteArray url = FileUrlFromPath(path);
        EXPECT_EQ(PathFromFileUrl(QUrl::fromEncoded(url)), path) << url.constData();
    }
    EXPECT_EQ(FileUrlFromPath(QString::fromUtf8("/tmp/\xEF\xBF\xBF.mp4")),
              "file:///tmp/%EF%BF%BF.mp4");
}

// A file named in Latin-1, as old archives and other systems leave them.
TEST(NativePaths, AFileWhoseNameIsNotUtf8IsFoundAndOpened) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray native = NativeFromPath(folder.path()) + "/caf\xE9 \xFF\xFE.mp4";
    // The system call takes the name as bytes, so the file exists under exactly this name whatever
    // the conversion does.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "data", 4), 4);
    ::close(fd);

    const QString path = PathFromNative(native);
    EXPECT_TRUE(FileExistsW(path));
    EXPECT_FALSE(FileIsReadOnlyW(path));
    EXPECT_EQ(ExpandFileNameW(path), path);
    TFileStreamW stream(path, fmOpenRead);
    EXPECT_EQ(stream.readToEnd(), "data");
    // The same letters as real characters encode to UTF-8, for example C3 A9 for "é". That is a
    // different name, so no file may be found.
    EXPECT_FALSE(FileExistsW(folder.path() + QStringLiteral("/caf\u00E9 \u00FF\u00FE.mp4")));
}

} // namespace
} // namespace namido
