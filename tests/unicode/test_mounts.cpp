/*
 * Follows a folder to the mount that holds it and on to the verdict whether it lies on a fixed
 * local disk. Text in the mountinfo format goes through ParseMountInfo, and its entries feed
 * FindMount, ClassifyMount and IsFixedDiskFolder. A fixed answer replaces the removable-device
 * query in those tests, so the host's real disks play no part. The query itself is tested against
 * a small imitation of the sysfs tree in a temporary folder.
 */
#include "unicode/Mounts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace namido;

namespace {

// A sample of /proc/self/mountinfo with one mount of each kind.
const char kMountInfo[] =
    "28 1 254:0 / / rw,relatime - ext4 /dev/vda rw,discard\n"
    "40 28 0:40 / /mnt/nfs rw,relatime shared:5 - nfs4 server:/export rw,vers=4.2\n"
    "41 28 0:41 / /mnt/smb rw,relatime - cifs //nas/share rw,vers=3.0\n"
    "42 28 0:42 / /home/u/remote rw,nosuid,nodev - fuse.sshfs u@host:/ rw,user_id=0\n"
    "43 28 11:0 / /media/u/DVD ro,nosuid,nodev - udf /dev/sr0 ro\n"
    "44 28 7:0 / /media/u/ISO ro,relatime - iso9660 /dev/loop0 ro\n"
    "45 28 8:17 / /media/u/STICK rw,nosuid,nodev - vfat /dev/sdb1 rw\n"
    "46 28 254:16 / /srv/ro ro,relatime - ext4 /dev/vdb ro\n"
    "47 28 0:50 / /tmp rw,nosuid,nodev - tmpfs tmpfs rw,size=100k\n"
    "48 28 254:32 / /mnt/with\\040space rw - xfs /dev/vdc rw\n"
    "49 28 259:1 / /opt rw shared:1 master:2 - btrfs /dev/nvme0n1p1 rw\n";

// 8:17 is the device number of the /media/u/STICK row, so that row alone becomes Removable.
bool OnlySdbIsRemovable(unsigned major, unsigned minor) {
    return major == 8 && minor == 17;
}

// The kind and the verdict are separate because Local does not imply fixed: /srv/ro is Local, yet
// read-only.
struct FixedCase {
    const char* folder;
    MountKind kind;
    bool fixed;
};

// /usr/bin has no mount of its own and falls back to "/". "/mnt/nfsx" does too, since "/mnt/nfs"
// is not followed by a slash there. "/mnt/with space" matches only if \040 in the sample was
// decoded to a space.
const FixedCase kFixedCases[] = {
    {"/usr/bin", MountKind::Local, true},
    {"/mnt/nfs/apps", MountKind::Network, false},
    {"/mnt/smb", MountKind::Network, false},
    {"/home/u/remote/bin", MountKind::Network, false},
    {"/media/u/DVD/VIDEO_TS", MountKind::Optical, false},
    {"/media/u/ISO", MountKind::Optical, false},
    {"/media/u/STICK/player", MountKind::Removable, false},
    {"/srv/ro/bin", MountKind::Local, false}, // a read-only mount is never written
    {"/tmp/build", MountKind::Memory, false},
    {"/mnt/with space/bin", MountKind::Local, true},
    {"/opt/namido3", MountKind::Local, true},
    {"/mnt/nfsx", MountKind::Local, true}, // a mount point is matched whole
};

class FixedDiskTest : public ::testing::TestWithParam<FixedCase> {};

TEST_P(FixedDiskTest, ClassifiesTheMountHoldingTheFolder) {
    const FixedCase& c = GetParam();
    const auto mounts = ParseMountInfo(kMountInfo);
    const MountEntry* mount = FindMount(mounts, QString::fromUtf8(c.folder));
    ASSERT_NE(mount, nullptr);
    EXPECT_EQ(ClassifyMount(*mount, OnlySdbIsRemovable), c.kind) << c.folder;
    EXPECT_EQ(IsFixedDiskFolder(QString::fromUtf8(c.folder), mounts, OnlySdbIsRemovable), c.fixed)
        << c.folder;
}

INSTANTIATE_TEST_SUITE_P(Mounts, FixedDiskTest, ::testing::ValuesIn(kFixedCases));

// Rows carry zero, one or two optional fields before the lone hyphen, so the file system type has
// no fixed column.
TEST(ParseMountInfo, ReadsEveryField) {
    const auto mounts = ParseMountInfo(kMountInfo);
    ASSERT_EQ(mounts.size(), 11u);
    EXPECT_EQ(mounts[1].mountPoint, "/mnt/nfs");
    EXPECT_EQ(mounts[1].fsType, "nfs4");
    EXPECT_EQ(mounts[1].source, "server:/export");
    EXPECT_EQ(mounts[6].major, 8u);
    EXPECT_EQ(mounts[6].minor, 17u);
    EXPECT_TRUE(mounts[7].readOnly);
    EXPECT_FALSE(mounts[0].readOnly);
    EXPECT_EQ(mounts[9].mountPoint, "/mnt/with space");
    EXPECT_EQ(mounts[10].fsType, "btrfs"); // optional fields skipped
}

// The last line has all its columns, but its device number "x" is not a major:minor pair.
TEST(ParseMountInfo, IgnoresDamagedLines) {
    EXPECT_TRUE(ParseMountInfo("garbage\n\n1 2 3\n28 1 x / / rw - ext4 /dev/a rw\n").empty());
}

// A later mount hides an earlier one on the same point, so /data/x belongs to nfs, while /datax is
// outside /data altogether.
TEST(FindMount, TheLaterMountOnTheSamePointWins) {
    const auto mounts = ParseMountInfo("1 0 254:0 / / rw - ext4 /dev/a rw\n"
                                       "2 1 0:9 / /data rw - ext4 /dev/b rw\n"
                                       "3 1 0:10 / /data rw - nfs srv:/x rw\n");
    EXPECT_EQ(FindMount(mounts, "/data/x")->fsType, "nfs");
    EXPECT_EQ(FindMount(mounts, "/datax")->fsType, "ext4");
}

// As in sysfs, the removable flag sits in the disk's folder and not in the partition's. Number
// 8:17 links to sdb1, which has no flag, so the "1" must be found one level up in sdb.
TEST(IsRemovableBlockDevice, ReadsTheDiskFlagAlsoForAPartition) {
    QTemporaryDir sys;
    QDir root(sys.path());
    root.mkpath("devices/usb/block/sdb/sdb1");
    root.mkpath("devices/pci/block/vda");
    root.mkpath("dev/block");
    // Leaving the lambda destroys f, which closes it and gets the text to disk before the query
    // reads it.
    auto write = [&](const QString& path, const char* text) {
        QFile f(root.filePath(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write("devices/usb/block/sdb/removable", "1\n");
    write("devices/pci/block/vda/removable", "0\n");
    ASSERT_TRUE(
        QFile::link(root.filePath("devices/usb/block/sdb/sdb1"), root.filePath("dev/block/8:17")));
    ASSERT_TRUE(
        QFile::link(root.filePath("devices/pci/block/vda"), root.filePath("dev/block/254:0")));
    EXPECT_TRUE(IsRemovableBlockDevice(8, 17, sys.path()));
    EXPECT_FALSE(IsRemovableBlockDevice(254, 0, sys.path()));
    // No link exists for 9:9, and an unknown device counts as not removable.
    EXPECT_FALSE(IsRemovableBlockDevice(9, 9, sys.path()));
}

// With an empty mount list even an absolute folder has no holder, and the answer is false.
TEST(IsFixedDiskFolder, RelativeOrUnknownFoldersAreNotFixed) {
    const auto mounts = ParseMountInfo(kMountInfo);
    EXPECT_FALSE(IsFixedDiskFolder("relative/bin", mounts, OnlySdbIsRemovable));
    EXPECT_FALSE(IsFixedDiskFolder("/usr", {}, OnlySdbIsRemovable));
}

} // namespace
