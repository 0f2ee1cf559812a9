#pragma once

// Which disc a DVD is, apart from the drive it is in: the volume's own
// identity, read from its ISO 9660 primary volume descriptor (every DVD-Video
// disc carries one beside its UDF file system). The same disc in another
// drive, or an image of it, reads the same; another disc in the same drive
// does not.

#include <QByteArray>
#include <QString>

#include <optional>

namespace namido::media {

struct DiscVolume {
    QString label;      // the volume identifier, trailing blanks cut
    qint64 bytes = 0;   // the volume's size: its logical blocks × their size
    qint64 created = 0; // the volume's creation time, seconds since 1970 (UTC)
    bool operator==(const DiscVolume&) const = default;
};

// The volume a primary volume descriptor (the 2048 bytes of logical sector
// 16) describes; nothing for any other sector.
std::optional<DiscVolume> parseVolumeDescriptor(const QByteArray& sector);
// The volume of a disc in a drive (a device node) or of an image file;
// nothing when it cannot be read or has no such descriptor.
std::optional<DiscVolume> readDiscVolume(const QString& device);

} // namespace namido::media
