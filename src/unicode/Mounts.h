#pragma once

// What kind of file system holds a path, read from /proc/self/mountinfo and
// sysfs. Used to keep slow file systems from hanging the user interface and to
// decide whether the program runs from a fixed disk.

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

namespace namido {

struct MountEntry {
    QString mountPoint;
    QString fsType;
    QString source;
    unsigned major = 0;
    unsigned minor = 0;
    bool readOnly = false;
};

enum class MountKind {
    Local,     // a disk that is always there
    Memory,    // tmpfs, ramfs: gone at the next boot
    Network,   // nfs, cifs, sshfs and other network file systems
    Optical,   // CD, DVD, Blu-ray
    Removable, // on a block device that the kernel reports as removable
};

// Whether the block device major:minor is removable.
using RemovableQuery = std::function<bool(unsigned major, unsigned minor)>;

std::vector<MountEntry> ParseMountInfo(const QByteArray& text);
// The mounts of this process, read afresh.
std::vector<MountEntry> CurrentMounts();

// The mount that holds the absolute path `path` (longest matching mount point,
// the later mount where two share one), or nullptr when none does.
const MountEntry* FindMount(const std::vector<MountEntry>& mounts, const QString& path);

MountKind ClassifyMount(const MountEntry& mount, const RemovableQuery& isRemovable);

// Reads /sys/dev/block/MAJOR:MINOR/removable, or the whole disk's flag for a partition.
bool IsRemovableBlockDevice(unsigned major, unsigned minor,
                            const QString& sysRoot = QStringLiteral("/sys"));

// A file system whose answers may take long or never come.
bool MountMayHang(MountKind kind);

// The folder lies on a local disk that is neither network, optical, removable,
// memory nor mounted read-only: the settings may be written there.
bool IsFixedDiskFolder(const QString& folder, const std::vector<MountEntry>& mounts,
                       const RemovableQuery& isRemovable);
bool IsFixedDiskFolder(const QString& folder);

} // namespace namido
