/*
 * Tells which mount holds a path and what kind of storage lies behind it. ParseMountInfo turns the
 * kernel's table into entries, FindMount picks the one for a path, and ClassifyMount sorts it by
 * file system type, device number and a removable query. IsFixedDiskFolder chains these steps; its
 * one-argument form supplies the live table and the sysfs lookup, while the longer form takes both
 * from the caller. Nothing is cached between calls.
 */
#include "unicode/Mounts.h"

#include "unicode/NativePaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace namido {
namespace {

// mountinfo escapes blanks, tabs, newlines and backslashes as \ooo.
QString DecodeMountField(const QByteArray& field) {
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        bool ok = false;
        const int code = field[i] == '\\' ? field.mid(i + 1, 3).toInt(&ok, 8) : 0;
        // "\040" is octal for 32, a blank. A backslash with fewer than three characters after it,
        // or with no octal number, is kept as it stands.
        if (ok && i + 3 < field.size()) {
            out.append(char(code));
            i += 3;
        } else {
            out.append(field[i]);
        }
    }
    return PathFromNative(out);
}

// Compares whole options, so "errors=remount-ro" does not count as "ro".
bool HasOption(const QByteArray& options, const char* option) {
    return options.split(',').contains(QByteArray(option));
}

bool IsUnder(const QString& path, const QString& mountPoint) {
    // The root already ends in a slash, so the test below would look for a second one and miss
    // "/home".
    if (mountPoint == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    // The slash after the prefix keeps "/mnt/usb2" from counting as under "/mnt/usb". The index is
    // in range, since a path that starts with the mount point without equalling it is longer.
    return path == mountPoint ||
           (path.startsWith(mountPoint) && path.at(mountPoint.size()) == QLatin1Char('/'));
}

const QSet<QString>& NetworkFileSystems() {
    static const QSet<QString> types{
        "nfs",
        "nfs4",
        "cifs",
        "smb3",
        "smbfs",
        "ncpfs",
        "afs",
        "ceph",
        "glusterfs",
        "9p",
        "davfs",
        "fuse.sshfs",
        "fuse.rclone",
        "fuse.s3fs",
        "fuse.curlftpfs",
        "fuse.gvfsd-fuse",
        "fuse.davfs2",
        "fuse.gcsfuse",
        "fuse.glusterfs",
        "fuse.smbnetfs",
    };
    return types;
}

constexpr unsigned kScsiCdromMajor = 11;

} // namespace

std::vector<MountEntry> ParseMountInfo(const QByteArray& text) {
    std::vector<MountEntry> mounts;
    for (const QByteArray& line : text.split('\n')) {
        // id parent major:minor root mount-point options [optional...] - type source super-options
        const QList<QByteArray> fields = line.split(' ');
        // The number of optional fields varies, so later fields are counted from the dash. In "25
        // 1 8:2 / /home rw shared:1 - ext4 /dev/sda2 rw" the dash is field 7 and the type field 8.
        // Lines too short for this, such as the empty last one, are skipped.
        const qsizetype dash = fields.indexOf(QByteArray("-"));
        if (fields.size() < 6 || dash < 6 || dash + 2 >= fields.size())
            continue;
        const QList<QByteArray> device = fields[2].split(':');
        if (device.size() != 2)
            continue;
        MountEntry entry;
        entry.major = device[0].toUInt();
        entry.minor = device[1].toUInt();
        entry.mountPoint = DecodeMountField(fields[4]);
        entry.fsType = QString::fromLatin1(fields[dash + 1]);
        entry.source = DecodeMountField(fields[dash + 2]);
        // Either the mount itself or the file system under it can be read-only; one is enough.
        entry.readOnly = HasOption(fields[5], "ro") ||
                         (dash + 3 < fields.size() && HasOption(fields[dash + 3], "ro"));
        mounts.push_back(entry);
    }
    return mounts;
}

std::vector<MountEntry> CurrentMounts() {
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    // An unreadable table gives no mounts, so IsFixedDiskFolder then answers false.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return ParseMountInfo(file.readAll());
}

// The result points into `mounts`, so it is valid only while that vector lives unchanged.
const MountEntry* FindMount(const std::vector<MountEntry>& mounts, const QString& path) {
    const MountEntry* best = nullptr;
    for (const MountEntry& mount : mounts) {
        if (IsUnder(path, mount.mountPoint) &&
            (!best || mount.mountPoint.size() >= best->mountPoint.size()))
            best = &mount;
    }
    return best;
}

// The first match wins, and whatever matches no test counts as Local, including network types
// absent from the list above.
MountKind ClassifyMount(const MountEntry& mount, const RemovableQuery& isRemovable) {
    const QString& type = mount.fsType;
    if (NetworkFileSystems().contains(type))
        return MountKind::Network;
    if (type == QLatin1String("iso9660") || type == QLatin1String("udf") ||
        mount.major == kScsiCdromMajor)
        return MountKind::Optical;
    if (type == QLatin1String("tmpfs") || type == QLatin1String("ramfs"))
        return MountKind::Memory;
    // Major 0 belongs to file systems without a block device, so there is nothing to ask about.
    // The query may also be empty.
    if (mount.major != 0 && isRemovable && isRemovable(mount.major, mount.minor))
        return MountKind::Removable;
    return MountKind::Local;
}

bool IsRemovableBlockDevice(unsigned major, unsigned minor, const QString& sysRoot) {
    const QString device = QStringLiteral("%1/dev/block/%2:%3").arg(sysRoot).arg(major).arg(minor);
    // The sysfs entry is a link into the device tree; 8:1 may resolve to a folder ending in
    // "sda/sda1". An empty result means there is no such device.
    const QString resolved = QFileInfo(device).canonicalFilePath();
    if (resolved.isEmpty())
        return false;
    // A partition has no flag of its own: the whole disk above it carries it.
    for (const QString& dir : {resolved, QFileInfo(resolved).path()}) {
        QFile flag(dir + QStringLiteral("/removable"));
        // The first flag that opens decides: a whole disk has its own, while "sda1" has none and
        // falls back to its parent "sda".
        if (flag.open(QIODevice::ReadOnly))
            return flag.readAll().trimmed() == "1";
    }
    return false;
}

bool MountMayHang(MountKind kind) {
    return kind == MountKind::Network || kind == MountKind::Optical || kind == MountKind::Removable;
}

bool IsFixedDiskFolder(const QString& folder, const std::vector<MountEntry>& mounts,
                       const RemovableQuery& isRemovable) {
    if (!folder.startsWith(QLatin1Char('/')))
        return false;
    // Mount points are matched as text, so ".." must be resolved first: "/home/../mnt/usb" would
    // otherwise match "/home".
    const MountEntry* mount = FindMount(mounts, QDir::cleanPath(folder));
    return mount && !mount->readOnly && ClassifyMount(*mount, isRemovable) == MountKind::Local;
}

bool IsFixedDiskFolder(const QString& folder) {
    return IsFixedDiskFolder(folder, CurrentMounts(), [](unsigned major, unsigned minor) {
        return IsRemovableBlockDevice(major, minor);
    });
}

} // namespace namido
