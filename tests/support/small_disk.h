#pragma once

// A real full disk for tests: a tmpfs of a few KiB mounted on a temporary
// folder, unmounted when the object goes. Mounting needs root (tests run as
// root); without the right, isMounted() is false and the test skips.

#include <QString>
#include <QTemporaryDir>

namespace namido::test {

class SmallDisk {
public:
    explicit SmallDisk(int kibibytes = 16);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool isMounted() const { return mounted_; }
    QString filePath(const QString& name) const { return folder_.filePath(name); }

private:
    QTemporaryDir folder_;
    bool mounted_ = false;
};

} // namespace namido::test
