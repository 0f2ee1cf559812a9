#include "fixtures.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace namido::test {

QString fixturesDir() {
    return QString::fromUtf8(NAMIDO_FIXTURES_DIR);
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

} // namespace namido::test
