// After the association, a video file opened from the desktop (a double click
// in a GLib-based file manager) reaches the copy of the program already
// running, through the entry the association wrote.

#include "DesktopToolsSupport.h"
#include "PeerSupport.h"
#include "fixtures.h"
#include "platform/FileAssociation.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace namido {
namespace {

constexpr int kBound = 30000;

QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// How many processes run the program at `path`.
int CopiesRunning(const QString& path) {
    int copies = 0;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        if (QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)) == path)
            ++copies;
    }
    return copies;
}

TEST(ProgramAssociation, ADoubleClickedClipReachesTheRunningCopy) {
    if (!test::Missing(QStringLiteral("xdg-mime")).isEmpty())
        GTEST_SKIP() << test::Missing(QStringLiteral("xdg-mime")).toStdString();
    // Both copies, the first started here and the second by GLib's launcher,
    // live in the same private home and desktop session.
    test::PrivateHome home;
    const QString runtime = home.path(QStringLiteral("runtime"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    test::ScopedEnv session("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    const QString program = home.path(QStringLiteral("bin/namido3"));
    ASSERT_TRUE(QDir().mkpath(home.path(QStringLiteral("bin"))));
    ASSERT_TRUE(QFile::copy(test::binaryDir() + QStringLiteral("/src/app/namido3"), program));
    const QString clip = home.path(QStringLiteral("動画/クリップ 1.avi"));
    ASSERT_TRUE(QDir().mkpath(home.path(QStringLiteral("動画"))));
    ASSERT_TRUE(QFile::copy(test::fixture(QStringLiteral("clip.avi")), clip));

    QProcess running;
    running.start(program, {});
    const auto listening = [&] {
        return !QDir(runtime)
                    .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                    .isEmpty();
    };
    ASSERT_TRUE(QTest::qWaitFor(listening, kBound))
        << "the running copy never listened for a second one";

    ASSERT_EQ(AssociateFileTypes(program), QString());
    const test::ToolResult query = test::RunTool(
        QStringLiteral("xdg-mime"),
        {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("video/x-msvideo")},
        home.environment());
    EXPECT_EQ(query.output.trimmed(), QStringLiteral("namido3.desktop"));

    ASSERT_EQ(test::LaunchWithGLib(UserDesktopEntryPath(), clip), QString());

    // The running copy opened it: the desktop's recent-files list says so.
    const QByteArray uri = QUrl::fromLocalFile(clip).toEncoded();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Contents(home.dataHome() + "/recently-used.xbel").contains(uri); }, kBound));
    // The second copy handed the file over and ended.
    EXPECT_TRUE(QTest::qWaitFor([&] { return CopiesRunning(program) == 1; }, kBound));
    EXPECT_EQ(running.state(), QProcess::Running);

    running.terminate();
    if (!running.waitForFinished(5000))
        running.kill();
    running.waitForFinished(5000);
}

} // namespace
} // namespace namido
