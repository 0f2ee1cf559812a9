// The real program's keys, typed by xdotool into its window under a window
// manager on the test's X screen: where they take the medium (told over the
// media keys' bus, MPRIS), and what the picture says of them on the screen,
// in the window and in full screen.

#include "ProgramSandbox.h"
#include "fixtures.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namido::test::fixture;
using namido::test::WindowGeometry;
using namido::test::Xdo;

constexpr int kBound = 30000;
constexpr qlonglong kSecond = 1'000'000; // MPRIS positions are in microseconds
const QString kService = QStringLiteral("org.mpris.MediaPlayer2.namido3");
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kTitle = QStringLiteral("ナミド3 日本語版");

// The top-left band of a rectangle of the screen, where the picture's
// messages are written, as the screen shows it now.
QImage TopLeftBand(const QRect& area) {
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
        QImage::Format_RGB32);
    return screen.copy(QRect(area.topLeft(), QSize(area.width() / 2, area.height() / 4)));
}

int ChangedPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return a.width() * a.height();
    int changed = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            changed += a.pixel(x, y) != b.pixel(x, y);
    return changed;
}

class ProgramKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (bus.address().isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed (Debian package dbus)";
        ASSERT_TRUE(windowManager.isRunning()) << "openbox";
        ASSERT_TRUE(sandbox.isValid());
        // Each test's bus is its own: a connection by a name of its own.
        static int connections = 0;
        connection = QDBusConnection::connectToBus(
            bus.address(), QStringLiteral("keys-test-%1").arg(++connections));
        ASSERT_TRUE(connection.isConnected());
        sandbox.environment().insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
        sandbox.environment().remove("QT_QPA_PLATFORM");
    }

    // Starts the program with a file, and waits until it plays with the
    // keyboard in its window.
    void Start(const QString& file) {
        sandbox.start({file});
        ASSERT_TRUE(sandbox.process().waitForStarted(kBound));
        const QString pid = QString::number(sandbox.process().processId());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                window = Xdo({"search", "--pid", pid, "--name", kTitle}).section('\n', 0, 0);
                return !window.isEmpty();
            },
            kBound));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return connection.interface()->isServiceRegistered(kService).value(); }, kBound));
        ASSERT_TRUE(WaitForStatus("Playing"));
        // The window manager marks a window active before the X server moves
        // the keyboard to it; a key sent in between goes to the desktop.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                Xdo({"windowactivate", "--sync", window});
                return Xdo({"getwindowfocus", "getwindowpid"}) == pid;
            },
            kBound));
    }
    QVariant Get(const QString& name) {
        QDBusMessage message = QDBusMessage::createMethodCall(
            kService, kPath, "org.freedesktop.DBus.Properties", "Get");
        message.setArguments({kPlayer, name});
        const QDBusMessage reply = connection.call(message, QDBus::Block, kBound);
        return reply.arguments().isEmpty()
                   ? QVariant()
                   : reply.arguments().first().value<QDBusVariant>().variant();
    }
    bool WaitForStatus(const char* status) {
        return QTest::qWaitFor([&] { return Get("PlaybackStatus").toString() == status; }, kBound);
    }
    bool WaitForPosition(qlonglong at) {
        return QTest::qWaitFor(
            [&] { return std::abs(Get("Position").toLongLong() - at) < kSecond / 5; }, kBound);
    }
    // The video area on the screen: the window's top, as wide as it is, its
    // designed height (the control panel below it).
    QRect VideoArea() const {
        const QRect inner = WindowGeometry(window);
        return {inner.topLeft(), QSize(inner.width(), 391)};
    }
    // The sound delay's key writes on the picture and leaves the picture
    // still (paused): the message's letters and their outline come over the
    // top-left band, and go after two seconds, the band as it was.
    void ExpectTheSoundDelaysMessageForTwoSeconds(const QRect& area) {
        // The picture has come to rest (the last frame of the pause is in).
        QImage before = TopLeftBand(area);
        QElapsedTimer still;
        still.start();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const QImage now = TopLeftBand(area);
                if (now != before) {
                    before = now;
                    still.restart();
                }
                return still.elapsed() > 400;
            },
            kBound));
        QElapsedTimer sinceKey;
        sinceKey.start();
        Xdo({"key", "d"});
        int changed = 0;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                changed = ChangedPixels(TopLeftBand(area), before);
                return changed > 200;
            },
            kBound))
            << changed << " pixels changed";
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                changed = ChangedPixels(TopLeftBand(area), before);
                return changed == 0;
            },
            kBound))
            << changed << " pixels still changed";
        EXPECT_GE(sinceKey.elapsed(), 1900) << "shown for two seconds";
    }

    namido::test::PrivateSessionBus bus;
    namido::test::WindowManager windowManager;
    namido::test::ProgramSandbox sandbox;
    QDBusConnection connection{QString()};
    QString window;
};

// timed.mp4: two minutes, ten frames a second.
TEST_F(ProgramKeysTest, KeysInTheWindowPauseSeekAndStepAndThePictureSaysWhere) {
    ASSERT_NO_FATAL_FAILURE(Start(fixture("timed.mp4")));
    Xdo({"key", "space"});
    ASSERT_TRUE(WaitForStatus("Paused"));
    ExpectTheSoundDelaysMessageForTwoSeconds(VideoArea());
    Xdo({"key", "Home"});
    ASSERT_TRUE(WaitForPosition(0));

    Xdo({"key", "ctrl+Right"});
    EXPECT_TRUE(WaitForPosition(30 * kSecond)) << Get("Position").toLongLong();

    Xdo({"key", "shift+Left"});
    EXPECT_TRUE(WaitForPosition(29 * kSecond)) << Get("Position").toLongLong();
    Xdo({"key", "--delay", "150", "period", "period", "period"});
    EXPECT_TRUE(WaitForPosition(29 * kSecond + 3 * kSecond / 10)) << Get("Position").toLongLong();
    Xdo({"key", "comma"});
    EXPECT_TRUE(WaitForPosition(29 * kSecond + 2 * kSecond / 10)) << Get("Position").toLongLong();
    EXPECT_EQ(Get("PlaybackStatus").toString(), "Paused");
    Xdo({"key", "space"});
    EXPECT_TRUE(WaitForStatus("Playing"));
}

TEST_F(ProgramKeysTest, InFullScreenTheKeysActAndThePictureSaysSoOnTheWholeScreen) {
    ASSERT_NO_FATAL_FAILURE(Start(fixture("timed.mp4")));
    Xdo({"key", "space"});
    ASSERT_TRUE(WaitForStatus("Paused"));
    const QString pid = QString::number(sandbox.process().processId());
    Xdo({"key", "F11"});
    // The full-screen window comes up and takes the keyboard.
    QString fullScreen;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            fullScreen = Xdo({"getwindowfocus"});
            return fullScreen != window && Xdo({"getwindowfocus", "getwindowpid"}) == pid &&
                   WindowGeometry(fullScreen).size() ==
                       QGuiApplication::primaryScreen()->geometry().size();
        },
        kBound));
    ExpectTheSoundDelaysMessageForTwoSeconds(QGuiApplication::primaryScreen()->geometry());
    const qlonglong from = Get("Position").toLongLong();
    Xdo({"key", "Right"});
    EXPECT_TRUE(WaitForPosition(from + 5 * kSecond)) << Get("Position").toLongLong();
    Xdo({"key", "F11"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return Xdo({"getwindowfocus"}) == window; }, kBound));
}

} // namespace
