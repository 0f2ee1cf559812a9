#pragma once

#include <QByteArray>
#include <QString>

#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace namido::test {

// Folder of the media files that scripts/make-fixtures generates.
QString fixturesDir();

// Absolute path of one generated fixture; the test fails when it is missing.
QString fixture(const QString& name);

// Folder of the build, where the program and helper binaries are.
QString binaryDir();

// A copy of a fixture under a name given as its bytes, which need not be
// UTF-8, in a folder of its own that it makes. Both go when it does: Qt's
// own removal of a temporary folder cannot name them.
class NativeCopy {
public:
    NativeCopy(const QString& name, const QByteArray& nativePath);
    ~NativeCopy();
    NativeCopy(const NativeCopy&) = delete;
    NativeCopy& operator=(const NativeCopy&) = delete;
    bool isValid() const { return m_valid; }

private:
    QByteArray m_file;
    QByteArray m_folder;
    bool m_valid = false;
};

// Removes a folder and everything in it, by the bytes of the names: Qt's own
// removal (QTemporaryDir, QDir::removeRecursively) skips names that are not
// UTF-8.
void removeTree(const QByteArray& nativePath);

} // namespace namido::test
