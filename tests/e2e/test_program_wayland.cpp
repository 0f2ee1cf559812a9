// The real program on a Wayland desktop: a headless Weston (pixman renderer)
// that the test starts, whose screen the test reads with weston-screenshooter.

#include "ProgramSandbox.h"
#include "fixtures.h"

#include <QDir>
#include <QImage>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namido::test::fixture;

constexpr int kBound = 30000;
const QString kSocket = QStringLiteral("wayland-namido-test");
// Yellow pixels on the screen when the clip's colour bars show in the window.
constexpr int kBarsShown = 580 * 391 / 20;

bool HaveWaylandPlugin() {
    return QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                             QStringLiteral("/platforms/libqwayland-generic.so"));
}

class WaylandTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("weston").isEmpty() || !HaveWaylandPlugin())
            GTEST_SKIP() << "weston or Qt's Wayland plugin is not installed (Debian packages "
                            "weston, qt6-wayland)";
        ASSERT_TRUE(sandbox.isValid());
        QProcessEnvironment& env = sandbox.environment();
        env.insert("WAYLAND_DISPLAY", kSocket);
        env.insert("QT_QPA_PLATFORM", "wayland");
        env.remove("DISPLAY"); // no way back to X
        env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + sandbox.path("no-bus"));

        weston.setProcessEnvironment(env);
        weston.setProcessChannelMode(QProcess::MergedChannels);
        // --debug lets weston-screenshooter read the screen.
        weston.start("weston",
                     {"--backend=headless-backend.so", "--use-pixman", "--no-config", "--debug",
                      "--idle-time=0", "--width=1024", "--height=768", "--socket=" + kSocket});
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return QFileInfo::exists(sandbox.path("runtime/" + kSocket)); }, kBound))
            << weston.readAll().toStdString();
    }
    void TearDown() override {
        weston.terminate();
        if (!weston.waitForFinished(5000))
            weston.kill();
        weston.waitForFinished(5000);
    }

    QImage Screen() {
        QDir shots(sandbox.path("shots"));
        shots.removeRecursively();
        shots.mkpath(".");
        QProcess shooter;
        shooter.setProcessEnvironment(sandbox.environment());
        shooter.setWorkingDirectory(shots.path());
        shooter.start("weston-screenshooter", {});
        shooter.waitForFinished(kBound);
        const QStringList files = shots.entryList({"*.png"});
        return files.isEmpty()
                   ? QImage()
                   : QImage(shots.filePath(files.first())).convertToFormat(QImage::Format_RGB32);
    }

    namido::test::ProgramSandbox sandbox;
    QProcess weston;
};

int CountYellow(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            count += qRed(line[x]) > 150 && qGreen(line[x]) > 150 && qBlue(line[x]) < 80;
    }
    return count;
}

TEST_F(WaylandTest, TheWindowMapsPlaysAndTakesFilesFromASecondCopy) {
    // A stored place and "always on top": neither is the program's to decide
    // on Wayland, and neither may end in an error box.
    ASSERT_TRUE(
        sandbox.seedSettings("[SET]\r\nLOOP=1\r\nTOPMOST=1\r\n"
                             "[RECT]\r\nTOP=100\r\nLEFT=150\r\nRIGHT=600\r\nBOTTOM=500\r\n"));
    sandbox.environment().insert("WAYLAND_DEBUG", "client");
    QProcess& program = sandbox.start({fixture("clip.mp4")});

    // The clip's colour bars on the compositor's screen: a yellow bar a fifth
    // as wide as the picture.
    EXPECT_TRUE(QTest::qWaitFor([&] { return CountYellow(Screen()) > kBarsShown; }, kBound));

    // A second copy on the same Wayland display hands its file over and ends.
    const QString second = fixture("clip.mkv");
    QProcess copy;
    QProcessEnvironment quiet = sandbox.environment();
    quiet.remove("WAYLAND_DEBUG");
    copy.setProcessEnvironment(quiet);
    copy.start(sandbox.program(), {second});
    ASSERT_TRUE(copy.waitForFinished(kBound));
    EXPECT_EQ(copy.exitCode(), 0) << copy.readAllStandardError().toStdString();
    // It was opened: the newest entry of the history.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return sandbox.settings().contains("2=" + second.toUtf8() + "\r\n3="); }, kBound))
        << sandbox.settings().toStdString();
    // The ball on black of the second clip replaced the colour bars; what
    // yellow is left are the folders of two buttons.
    EXPECT_TRUE(QTest::qWaitFor([&] { return CountYellow(Screen()) < kBarsShown / 10; }, kBound));

    // Only the main window was ever made a top-level surface: no error box.
    EXPECT_EQ(program.state(), QProcess::Running);
    const QByteArray protocol = program.readAllStandardError();
    EXPECT_EQ(protocol.count(".get_toplevel("), 1);
}

} // namespace
