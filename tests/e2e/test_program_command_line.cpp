// The real program given files on its command line relative to the folder it
// starts in: what it records names them in full, wherever it is read later.

#include "ProgramSandbox.h"
#include "fixtures.h"
#include "unicode/NativePaths.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namido::test::fixture;

constexpr int kBound = 30000;

QByteArray RecentFiles(const namido::test::ProgramSandbox& sandbox) {
    QFile list(sandbox.path(QStringLiteral("data/recently-used.xbel")));
    return list.open(QIODevice::ReadOnly) ? list.readAll() : QByteArray();
}

// A DVD folder named relative to the folder the program starts in enters the
// desktop's recent files by its full path, as a file does.
TEST(ProgramCommandLine, RelativePathsAreRecordedInFull) {
    for (const char* relative : {"dvd/VIDEO_TS/VIDEO_TS.IFO", "clip.mp4"}) {
        SCOPED_TRACE(relative);
        namido::test::ProgramSandbox sandbox;
        ASSERT_TRUE(sandbox.isValid());
        sandbox.process().setWorkingDirectory(namido::test::fixturesDir());
        sandbox.start({QString::fromLatin1(relative)});

        const QByteArray url =
            "href=\"" + namido::FileUrlFromPath(fixture(QString::fromLatin1(relative))) + "\"";
        EXPECT_TRUE(QTest::qWaitFor([&] { return RecentFiles(sandbox).contains(url); }, kBound))
            << RecentFiles(sandbox).toStdString();
    }
}

} // namespace
