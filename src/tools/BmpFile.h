#pragma once

// Windows bitmap files of 32 bits per pixel: a BITMAPFILEHEADER (14 bytes), a
// BITMAPINFOHEADER (40 bytes, uncompressed BI_RGB, positive height) and the
// rows from the bottom one up, each pixel as blue, green, red and an unused
// byte, all numbers little-endian. Rows of 4-byte pixels need no padding.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace namido {

inline constexpr int kBmpFileHeaderSize = 14;
inline constexpr int kBmpInfoHeaderSize = 40;

// The whole file for the picture, converted to 32-bit RGB first when it is in
// another format; the unused byte of each pixel is the picture's alpha byte
// (0xFF for an opaque picture).
QByteArray BmpFileBytes(const QImage& picture);

// Writes the picture to the file: into a new file beside it first, which then
// takes the place of an existing one, so that a failure leaves that file as it
// was. Throws the file stream's error (EStreamError) when the file cannot be
// created or written; its text is the system's.
void SaveBmpFileW(const QString& fileName, const QImage& picture);

} // namespace namido
