#pragma once

#include <QString>

namespace namido::test {

// Folder of the media files that scripts/make-fixtures generates.
QString fixturesDir();

// Absolute path of one generated fixture; the test fails when it is missing.
QString fixture(const QString& name);

// Folder of the build, where the program and helper binaries are.
QString binaryDir();

} // namespace namido::test
