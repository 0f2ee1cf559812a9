// The real program on an X server of the test's own, which goes away while a
// clip plays: the program ends, and takes its hand-off socket with it, so
// that nothing of it is left in the user's runtime folder.

#include "ProgramSandbox.h"
#include "fixtures.h"

#include <QDir>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int kBound = 30000;

QStringList Sockets(const namido::test::ProgramSandbox& sandbox) {
    return QDir(sandbox.path(QStringLiteral("runtime")))
        .entryList({QStringLiteral("*.socket")}, QDir::System | QDir::Files | QDir::Hidden);
}

TEST(ProgramDisplayLoss, TheProgramEndsAndRemovesItsHandOffSocket) {
    QProcess xvfb;
    // Xvfb picks a free display itself and writes its number once it listens.
    xvfb.start(QStringLiteral("Xvfb"),
               {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                QStringLiteral("0"), QStringLiteral("800x600x24"), QStringLiteral("-nolisten"),
                QStringLiteral("tcp")});
    ASSERT_TRUE(xvfb.waitForStarted(kBound));
    ASSERT_TRUE(QTest::qWaitFor([&] { return xvfb.canReadLine(); }, kBound));
    const QString display = QLatin1Char(':') + QString::fromLatin1(xvfb.readLine().trimmed());

    namido::test::ProgramSandbox sandbox;
    ASSERT_TRUE(sandbox.isValid());
    sandbox.environment().insert(QStringLiteral("DISPLAY"), display);
    sandbox.environment().insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    sandbox.environment().remove(QStringLiteral("WAYLAND_DISPLAY"));
    QProcess& program = sandbox.start({namido::test::fixture(QStringLiteral("clip.mp4"))});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Sockets(sandbox).isEmpty(); }, kBound));
    ASSERT_EQ(program.state(), QProcess::Running);

    xvfb.kill();
    ASSERT_TRUE(xvfb.waitForFinished(kBound));
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.state() == QProcess::NotRunning; }, kBound));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Sockets(sandbox), QStringList());
}

} // namespace
