/*
 * Mounts a size-limited tmpfs over a temporary folder and takes it off again before the folder
 * member is removed.
 */
#include "small_disk.h"

#include <QFile>

#include <sys/mount.h>

namespace namido::test {

SmallDisk::SmallDisk(int kibibytes) {
    const QByteArray options = "size=" + QByteArray::number(kibibytes) + "k";
    mounted_ = folder_.isValid() && ::mount("tmpfs", QFile::encodeName(folder_.path()).constData(),
                                            "tmpfs", 0, options.constData()) == 0;
}

SmallDisk::~SmallDisk() {
    // The lazy unmount goes through even while files there are open.
    if (mounted_)
        ::umount2(QFile::encodeName(folder_.path()).constData(), MNT_DETACH);
}

} // namespace namido::test
