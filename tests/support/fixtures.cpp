#include "fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace namido::test {

// The folder as the system names it: a checkout reached through a symbolic
// link is configured under the link's path, while a program given a relative
// path resolves it against its working folder, which the system reports with
// the links resolved.
QString fixturesDir() {
    const QString configured = QString::fromUtf8(NAMIDO_FIXTURES_DIR);
    const QString canonical = QFileInfo(configured).canonicalFilePath();
    return canonical.isEmpty() ? configured : canonical;
}

QString fixture(const QString& name) {
    const QString path = QDir(fixturesDir()).filePath(name);
    EXPECT_TRUE(QFileInfo::exists(path))
        << "missing fixture " << path.toStdString() << ": run scripts/make-fixtures";
    return path;
}

QString binaryDir() {
    return QString::fromUtf8(NAMIDO_BINARY_DIR);
}

NativeCopy::NativeCopy(const QString& name, const QByteArray& nativePath)
    : m_file(nativePath), m_folder(nativePath.left(nativePath.lastIndexOf('/'))) {
    QFile source(fixture(name));
    if (!source.open(QIODevice::ReadOnly) || ::mkdir(m_folder.constData(), 0755) != 0)
        return;
    const QByteArray bytes = source.readAll();
    const int fd = ::open(m_file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    m_valid = ::close(fd) == 0 && written;
}

NativeCopy::~NativeCopy() {
    ::unlink(m_file.constData());
    ::rmdir(m_folder.constData());
}

namespace {

int removeEntry(const char* path, const struct stat* /*status*/, int /*kind*/, FTW* /*walk*/) {
    ::remove(path);
    return 0; // on with the rest whatever happened to this one
}

} // namespace

void removeTree(const QByteArray& nativePath) {
    constexpr int kOpenFolders = 16;
    ::nftw(nativePath.constData(), removeEntry, kOpenFolders, FTW_DEPTH | FTW_PHYS);
}

} // namespace namido::test
