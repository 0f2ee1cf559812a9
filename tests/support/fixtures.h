#pragma once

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

} // namespace namido::test
