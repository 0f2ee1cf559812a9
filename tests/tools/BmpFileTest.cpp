// The bitmap file writer: the exact bytes of both headers, the bottom-up rows,
// what other programs read back, and the failures of a save.

#include "tools/BmpFile.h"
#include "small_disk.h"
#include "unicode/Streams.h"
#include "unicode/wsStream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace namido {
namespace {

// A 3x2 picture whose every pixel differs: row 0 is red, green, blue; row 1
// is white, black and grey 0x10,0x20,0x30.
QImage SamplePicture() {
    QImage picture(3, 2, QImage::Format_RGB32);
    const QRgb rows[2][3] = {{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)},
                             {qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(0x10, 0x20, 0x30)}};
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x)
            picture.setPixel(x, y, rows[y][x]);
    }
    return picture;
}

TEST(BmpFileTest, HeadersAreAFileHeaderAndAnInfoHeaderFor32BitsBottomUp) {
    const QByteArray bytes = BmpFileBytes(SamplePicture());
    ASSERT_EQ(bytes.size(), 14 + 40 + 3 * 2 * 4);
    // Spaces between the fields, which fromHex skips.
    const QByteArray expected = QByteArray::fromHex(
        // BITMAPFILEHEADER: "BM", file size 78, two reserved words, pixels at 54
        "424d 4e000000 0000 0000 36000000"
        // BITMAPINFOHEADER: size 40, width 3, height 2 (bottom-up), 1 plane,
        // 32 bits, BI_RGB, image size 24, no resolution, no palette
        "28000000 03000000 02000000 0100 2000 00000000 18000000"
        " 00000000 00000000 00000000 00000000");
    EXPECT_EQ(bytes.left(54).toHex().toStdString(), expected.toHex().toStdString());
}

TEST(BmpFileTest, RowsRunFromTheBottomUpAsBlueGreenRedAndTheOpaqueByte) {
    const QByteArray pixels = BmpFileBytes(SamplePicture()).mid(54);
    const QByteArray expected = QByteArray::fromHex(
        // row 1 (the bottom row) first: white, black, grey; then row 0: red, green, blue
        "ffffffff 000000ff 302010ff"
        " 0000ffff 00ff00ff ff0000ff");
    EXPECT_EQ(pixels.toHex().toStdString(), expected.toHex().toStdString());
}

TEST(BmpFileTest, APictureInAnotherFormatIsWrittenAs32BitRgb) {
    const QImage picture = SamplePicture().convertToFormat(QImage::Format_RGB888);
    EXPECT_EQ(BmpFileBytes(picture), BmpFileBytes(SamplePicture()));
}

TEST(BmpFileTest, AnotherReaderSeesThePictureAsWritten) {
    // Odd sizes: rows of 4-byte pixels never need padding, whatever the width.
    QImage picture(37, 11, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 7, y * 23, (x + y) * 5));
    }
    QImage read;
    ASSERT_TRUE(read.loadFromData(BmpFileBytes(picture), "BMP"));
    EXPECT_EQ(read.size(), picture.size());
    EXPECT_EQ(read.convertToFormat(QImage::Format_RGB32), picture);
}

TEST(BmpFileTest, SavingWritesTheBytesUnderAUnicodeName) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("スナップ 1.bmp"));
    SaveBmpFileW(path, SamplePicture());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), BmpFileBytes(SamplePicture()));
}

TEST(BmpFileTest, SavingOverALongerFileLeavesOnlyTheNewPicture) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.bmp"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(4096, 'x'));
    old.close();
    SaveBmpFileW(path, SamplePicture());
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), BmpFileBytes(SamplePicture()));
}

TEST(BmpFileTest, AFileThatCannotBeCreatedFailsWithTheSystemText) {
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where a folder should be
    blocker.close();
    const QString path = dir.filePath(QStringLiteral("file/shot.bmp"));
    try {
        SaveBmpFileW(path, SamplePicture());
        FAIL() << "saved under a file";
    } catch (const EFCreateError& error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("ファイル \"") + path +
                                               QStringLiteral("\" を作成できません。")))
            << error.what();
        EXPECT_EQ(error.errorCode(), ENOTDIR);
    }
}

// The new picture replaces an existing file only once it is wholly written:
// a save that fails leaves the old file, and nothing beside it.
TEST(BmpFileTest, AFailedSaveKeepsTheFileItWouldReplace) {
    test::SmallDisk disk(16);
    if (!disk.isMounted())
        GTEST_SKIP() << "no right to mount a tmpfs";
    const QString path = disk.filePath(QStringLiteral("shot.bmp"));
    const QByteArray old = BmpFileBytes(SamplePicture());
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(old), old.size());
    }
    const QImage large(200, 200, QImage::Format_RGB32); // 160 000 bytes
    EXPECT_THROW(SaveBmpFileW(path, large), EWriteError);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), old);
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("shot.bmp")});
}

TEST(BmpFileTest, AFullDiskFailsTheWrite) {
    test::SmallDisk disk(16);
    if (!disk.isMounted())
        GTEST_SKIP() << "no right to mount a tmpfs";
    const QImage large(200, 200, QImage::Format_RGB32); // 160 000 bytes
    try {
        SaveBmpFileW(disk.filePath(QStringLiteral("shot.bmp")), large);
        FAIL() << "a full disk took the picture";
    } catch (const EWriteError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("ストリームの書き込みエラー"));
        EXPECT_EQ(error.errorCode(), ENOSPC);
    }
}

} // namespace
} // namespace namido
