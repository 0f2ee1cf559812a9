#include "tools/BmpFile.h"

#include "unicode/ReplaceFile.h"

#include <QtEndian>

#include <cstdint>
#include <stdexcept>

namespace namido {

namespace {

constexpr int kBitsPerPixel = 32;
constexpr quint32 kBiRgb = 0; // uncompressed

class LittleEndianWriter {
public:
    explicit LittleEndianWriter(QByteArray& out) : out_(out) {}
    void u16(quint16 value) { append(qToLittleEndian(value)); }
    void u32(quint32 value) { append(qToLittleEndian(value)); }
    void i32(qint32 value) { append(qToLittleEndian(value)); }

private:
    template <typename T> void append(T value) {
        out_.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    QByteArray& out_;
};

} // namespace

QByteArray BmpFileBytes(const QImage& picture) {
    const QImage image =
        picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
            ? picture
            : picture.convertToFormat(QImage::Format_RGB32);
    const qint64 rowBytes = qint64(image.width()) * 4;
    const qint64 imageSize = rowBytes * image.height();
    const qint64 fileSize = kBmpFileHeaderSize + kBmpInfoHeaderSize + imageSize;
    if (fileSize > UINT32_MAX)
        throw std::length_error("picture too large for a bitmap file");

    QByteArray bytes;
    bytes.reserve(fileSize);
    LittleEndianWriter out(bytes);
    // BITMAPFILEHEADER
    bytes.append("BM", 2);
    out.u32(quint32(fileSize));
    out.u16(0); // reserved
    out.u16(0);
    out.u32(kBmpFileHeaderSize + kBmpInfoHeaderSize); // where the pixels begin
    // BITMAPINFOHEADER
    out.u32(kBmpInfoHeaderSize);
    out.i32(image.width());
    out.i32(image.height()); // positive: bottom-up
    out.u16(1);              // planes
    out.u16(kBitsPerPixel);
    out.u32(kBiRgb);
    out.u32(quint32(imageSize));
    out.i32(0); // pixels per metre, horizontal and vertical: unknown
    out.i32(0);
    out.u32(0); // colours used and important: none (no palette)
    out.u32(0);
    // Each 32-bit pixel 0xAARRGGBB is stored little-endian: blue, green, red, alpha.
    for (int y = image.height() - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            out.u32(row[x]);
    }
    return bytes;
}

// An existing file is replaced only by a wholly written one: a save that
// fails (a full disk, a folder gone) keeps the old picture.
void SaveBmpFileW(const QString& fileName, const QImage& picture) {
    ReplaceFileContentsOrThrowW(fileName, BmpFileBytes(picture));
}

} // namespace namido
