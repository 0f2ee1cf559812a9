/*
 * Identifies a disc or image by label, size and creation time, all taken from a single sector.
 * readDiscVolume fetches that sector and parseVolumeDescriptor checks and decodes it, without any
 * access to the device. A failed read or check gives nothing, while an unusable date only leaves
 * the creation time at 0.
 */
#include "media/dvd/DiscVolume.h"

#include "unicode/NativePaths.h"

#include <QDateTime>
#include <QTimeZone>

#include <fcntl.h>
#include <unistd.h>

namespace namido::media {
namespace {

// ECMA-119 (ISO 9660): the primary volume descriptor's fields.
constexpr qsizetype kSectorSize = 2048;
constexpr off_t kDescriptorOffset = 16 * kSectorSize;
constexpr qsizetype kLabelAt = 40;
constexpr qsizetype kLabelLength = 32;
constexpr qsizetype kBlocksAt = 80;     // both-endian 32 bits, little first
constexpr qsizetype kBlockSizeAt = 128; // both-endian 16 bits, little first
constexpr qsizetype kCreatedAt = 813;   // "YYYYMMDDHHMMSScc" and the zone
constexpr qsizetype kDateLength = 16;

quint32 LittleEndian(const QByteArray& bytes, qsizetype at, int size) {
    quint32 value = 0;
    // Goes from the highest byte down: the bytes 00 08 give 8 first, then 8 << 8 | 0 = 2048.
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | quint8(bytes[at + i]);
    return value;
}

// The date in digits, with its zone in quarter hours from UTC; 0 when the
// disc gives none (all zeros) or something else.
qint64 CreationTime(const QByteArray& sector) {
    const QByteArray digits = sector.mid(kCreatedAt, kDateLength);
    const QDateTime local = QDateTime::fromString(QString::fromLatin1(digits.left(14)),
                                                  QStringLiteral("yyyyMMddHHmmss"));
    if (!local.isValid())
        return 0;
    // The zone byte is signed, negative to the west: 36 means 36 × 15 × 60 = 32400 seconds, nine
    // hours ahead of UTC.
    const auto quarters = qint8(sector[kCreatedAt + kDateLength]);
    const QDateTime inZone(local.date(), local.time(), QTimeZone(int(quarters) * 15 * 60));
    return inZone.toSecsSinceEpoch();
}

} // namespace

std::optional<DiscVolume> parseVolumeDescriptor(const QByteArray& sector) {
    // The size test comes first because the fixed offsets below are read without further checks.
    if (sector.size() < kSectorSize || sector[0] != 1 || sector.mid(1, 5) != "CD001")
        return std::nullopt;
    DiscVolume volume;
    volume.label = QString::fromLatin1(sector.mid(kLabelAt, kLabelLength)).trimmed();
    // Widened before multiplying: 2295104 blocks of 2048 bytes are 4700372992, more than 32 bits
    // hold.
    volume.bytes =
        qint64(LittleEndian(sector, kBlocksAt, 4)) * LittleEndian(sector, kBlockSizeAt, 2);
    volume.created = CreationTime(sector);
    return volume;
}

std::optional<DiscVolume> readDiscVolume(const QString& device) {
    // O_NONBLOCK lets Linux open a drive with no disc in it; the read then fails instead.
    const int fd = ::open(NativeFromPath(device).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    QByteArray sector(kSectorSize, '\0');
    const ssize_t read = ::pread(fd, sector.data(), size_t(sector.size()), kDescriptorOffset);
    ::close(fd);
    // An image shorter than 32768 + 2048 = 34816 bytes ends up here.
    if (read != kSectorSize)
        return std::nullopt;
    return parseVolumeDescriptor(sector);
}

} // namespace namido::media
