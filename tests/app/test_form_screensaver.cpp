// While a medium is open the desktop's screen saver is held off, and it is let
// go when the medium closes. The test runs a session bus of its own with a
// stand-in for the desktop's screen-saver service, and the window talks to it.

#include "FormTestAccess.h"

#include "fixtures.h"
#include "unicode/wsFileOp.h"

#include <QDBusConnection>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace namido;

namespace {

// Q_CLASSINFO gives the exported slots the interface name that callers address; without it Qt
// would derive one from the class name.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    // One entry per call in order of arrival, so the size tells how many calls came and the text
    // which cookie came back.
    QStringList calls;

public slots:
    uint Inhibit(const QString& application, const QString&) {
        calls << "Inhibit " + application;
        // A fixed cookie: the closing check for "UnInhibit 7" holds only if the window hands back
        // the value it got here.
        return 7;
    }
    void UnInhibit(uint cookie) { calls << QStringLiteral("UnInhibit %1").arg(cookie); }
};

TEST(ScreenSaver, HeldFromTheOpenToTheClose) {
    if (QStandardPaths::findExecutable("dbus-daemon").isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed (Debian package dbus)";
    QTemporaryDir temp;
    QProcess daemon;
    // With --nofork the daemon stays this QProcess's own child, so kill() below ends it; the
    // printed address is the line waited for next.
    daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address",
                                 "--address=unix:path=" + temp.filePath("bus")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return daemon.canReadLine(); }, 20000));
    const QByteArray address = daemon.readLine().trimmed();
    qputenv("XDG_DATA_HOME", QFile::encodeName(temp.filePath("data")));

    FakeScreenSaver service;
    // A connection apart from the window's "program" one, so the calls travel through the daemon.
    QDBusConnection serviceBus = QDBusConnection::connectToBus(QString::fromUtf8(address), "fake");
    ASSERT_TRUE(serviceBus.registerObject("/org/freedesktop/ScreenSaver", &service,
                                          QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(serviceBus.registerService("org.freedesktop.ScreenSaver"));

    QFile::remove(ChangeFileExtW(ParamStrW(0), ".ini"));
    {
        // The inner scope destroys the window before its settings file is removed and the bus goes
        // down.
        TNamido1Form form;
        FormTestAccess access(form);
        access.useSessionBus(QDBusConnection::connectToBus(QString::fromUtf8(address), "program"));
        // Stopped so that the open happens at the explicit openTimerTick() below.
        form.OpenTimer1->stop();
        EXPECT_TRUE(service.calls.isEmpty());
        access.fileOpenAccept(test::fixture("clip.mp4"));
        access.openTimerTick();
        // The fake lives in this thread, so its slots run only while the wait processes events.
        ASSERT_TRUE(QTest::qWaitFor([&] { return service.calls.size() == 1; }, 20000));
        EXPECT_EQ(service.calls.first(), "Inhibit namido3");
        access.closeMedia();
        ASSERT_TRUE(QTest::qWaitFor([&] { return service.calls.size() == 2; }, 20000));
        EXPECT_EQ(service.calls.last(), "UnInhibit 7");
    }
    QFile::remove(ChangeFileExtW(ParamStrW(0), ".ini"));
    daemon.kill();
    daemon.waitForFinished();
}

} // namespace

#include "test_form_screensaver.moc"
