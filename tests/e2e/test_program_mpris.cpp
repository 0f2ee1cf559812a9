// The real program on a session bus of the test's own: what the keyboard's
// media keys and the desktop's sound applet see of it and do with it.

#include "MprisClient.h"
#include "ProgramSandbox.h"
#include "fixtures.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

using namido::test::fixture;

// Drives the player over D-Bus as a desktop client would and checks its replies, its signals and
// the settings file it writes. The MprisTest fixture subscribes a signal log before the program
// starts; each of its tests then starts the program, makes calls and compares what the properties
// say with what was logged. Signals reach the log only while the event loop runs, so checks on
// them sit inside qWaitFor, whose limit is in milliseconds. The last test uses no fixture and
// covers the program when its session bus cannot be reached.
constexpr int kBound = 30000;
using Mpris = namido::test::MprisClient;
// These four are references, so nothing is copied while static objects are still being set up; the
// strings are first read once a test runs.
const QString& kService = Mpris::kService;
const QString& kPath = Mpris::kPath;
const QString& kPlayer = Mpris::kPlayer;
const QString& kProperties = Mpris::kProperties;

// Records the player's PropertiesChanged and Seeked signals.
class SignalLog : public QObject {
    Q_OBJECT
public:
    // In order of arrival, one map for each signal. Nothing clears it during a test.
    QList<QVariantMap> changes;
    QList<qlonglong> seeks;

public slots:
    // Connected below through SLOT() with its signature as text: a changed parameter list still
    // compiles, but the connection is then no longer made.
    void propertiesChanged(const QString& interface, const QVariantMap& changed,
                           const QStringList&) {
        // The signal carries the name of the interface whose properties changed; only changes to
        // the player interface are kept.
        if (interface == kPlayer)
            changes.append(changed);
    }
    void seeked(qlonglong position) { seeks.append(position); }
};

class MprisTest : public namido::test::MprisProgramTest {
protected:
    void SetUp() override {
        MprisProgramTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it has
        // to be asked for here before the bus is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Subscribed before Start, so that changes announced while the program comes up are logged
        // too.
        connection.connect(kService, kPath, kProperties, "PropertiesChanged", &log,
                           SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
        connection.connect(kService, kPath, kPlayer, "Seeked", &log, SLOT(seeked(qlonglong)));
    }

    // Starts the program and waits for it on the bus.
    void Start(const QStringList& arguments) {
        // A failed wait ends this helper, not the calling test; the tests that open a clip are
        // stopped by their own ASSERT on the status that follows.
        sandbox.start(arguments);
        ASSERT_TRUE(client.waitForPlayer());
    }

    QDBusMessage Call(const QString& interface, const QString& method,
                      const QVariantList& arguments = {}) {
        return client.call(interface, method, arguments);
    }
    QVariant Get(const QString& name, const QString& interface = kPlayer) {
        return client.get(name, interface);
    }
    void Set(const QString& name, const QVariant& value) {
        // The Set method of the D-Bus properties interface takes a variant as its third argument.
        // Without the QDBusVariant wrapper a bare double or string would be sent, which does not
        // match that signature.
        const QDBusMessage reply =
            Call(kProperties, "Set", {kPlayer, name, QVariant::fromValue(QDBusVariant(value))});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    }
    QVariantMap Metadata() { return client.metadata(); }
    qlonglong Position() { return client.position(); }
    bool WaitForStatus(const QString& status) { return client.waitForStatus(status); }
    // Looks through the whole log, so a value counts once it has been announced at any time, even
    // if a later change replaced it. The entries are unwrapped first to compare with plain values.
    bool Announced(const QString& name, const QVariant& value) const {
        for (const QVariantMap& change : log.changes) {
            if (change.contains(name) && Mpris::unwrap(change.value(name)) == value)
                return true;
        }
        return false;
    }

    // Bound while the fixture is constructed, which is possible because the base class is complete
    // by then.
    QDBusConnection& connection = client.connection();
    SignalLog log;
};

// A clip that starts again at its end, so that it is still playing whenever asked.
const QByteArray kRepeatOn = "[SET]\r\nLOOP=1\r\n";

TEST_F(MprisTest, PlaybackStatusFollowsPlayPauseAndStop) {
    ASSERT_TRUE(sandbox.seedSettings(kRepeatOn));
    Start({fixture("clip.mp4")});
    ASSERT_TRUE(WaitForStatus("Playing"));
    EXPECT_EQ(Get("Identity", "org.mpris.MediaPlayer2").toString(), "ナミド3");
    EXPECT_EQ(Get("DesktopEntry", "org.mpris.MediaPlayer2").toString(), "namido3");
    EXPECT_TRUE(Get("CanPause").toBool());
    EXPECT_TRUE(Get("CanSeek").toBool());
    EXPECT_FALSE(Get("CanGoNext").toBool()) << "no chapters outside a DVD";
    EXPECT_EQ(Get("LoopStatus").toString(), "Track");

    Call(kPlayer, "Pause");
    // Read straight after the call, without waiting: the new status must already hold when the
    // next request is answered. The signal, in contrast, is waited for.
    EXPECT_EQ(Get("PlaybackStatus").toString(), "Paused");
    EXPECT_TRUE(QTest::qWaitFor([&] { return Announced("PlaybackStatus", "Paused"); }, kBound));
    Call(kPlayer, "PlayPause");
    EXPECT_EQ(Get("PlaybackStatus").toString(), "Playing");
    Call(kPlayer, "Stop");
    EXPECT_EQ(Get("PlaybackStatus").toString(), "Stopped");
    EXPECT_TRUE(QTest::qWaitFor([&] { return Announced("PlaybackStatus", "Stopped"); }, kBound));
    EXPECT_EQ(Position(), 0);
    Call(kPlayer, "Play");
    EXPECT_TRUE(WaitForStatus("Playing"));
}

TEST_F(MprisTest, MetadataNamesTheOpenFile) {
    ASSERT_TRUE(sandbox.seedSettings(kRepeatOn));
    const QString clip = fixture("clip.mp4");
    Start({clip});
    ASSERT_TRUE(WaitForStatus("Playing"));
    const QVariantMap metadata = Metadata();
    EXPECT_EQ(metadata.value("xesam:url").toString(), QUrl::fromLocalFile(clip).toString());
    // With this clip the title is the file's name; tagged.ogg in the OpenUri test has one that
    // differs from its name.
    EXPECT_EQ(metadata.value("xesam:title").toString(), "clip.mp4");
    // 75 frames at 25 per second.
    EXPECT_NEAR(metadata.value("mpris:length").toLongLong(), 3'000'000, 100'000);
    EXPECT_TRUE(metadata.value("mpris:trackid")
                    .value<QDBusObjectPath>()
                    .path()
                    .startsWith("/org/namido3/track/"));
}

TEST_F(MprisTest, SeekAndSetPositionMoveThePosition) {
    ASSERT_TRUE(sandbox.seedSettings(kRepeatOn));
    Start({fixture("clip.mp4")});
    ASSERT_TRUE(WaitForStatus("Playing"));
    // Paused first, so that the position stands still while it is polled against a tolerance of a
    // tenth of a second.
    Call(kPlayer, "Pause");
    ASSERT_EQ(Get("PlaybackStatus").toString(), "Paused");
    const QDBusObjectPath track = Metadata().value("mpris:trackid").value<QDBusObjectPath>();

    // Times are microseconds, and qlonglong makes them 64-bit on the bus, as the method's
    // signature demands. SetPosition is absolute and names the track it is meant for.
    Call(kPlayer, "SetPosition", {QVariant::fromValue(track), qlonglong(2'000'000)});
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(Position() - 2'000'000) < 100'000; }, kBound))
        << Position();
    // Seek is relative: 2,000,000 - 1,500,000 = 500,000.
    Call(kPlayer, "Seek", {qlonglong(-1'500'000)});
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(Position() - 500'000) < 100'000; }, kBound))
        << Position();
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.seeks.size() >= 2; }, kBound));
    // The signals must carry the exact targets, in order. value() gives 0 for a missing entry, so
    // a short log fails the check instead of reading out of range.
    EXPECT_EQ(log.seeks.value(0), 2'000'000);
    EXPECT_EQ(log.seeks.value(1), 500'000);

    // A position for another track, or past the end, is ignored.
    Call(kPlayer, "SetPosition",
         {QVariant::fromValue(QDBusObjectPath("/org/namido3/track/999")), qlonglong(0)});
    Call(kPlayer, "SetPosition", {QVariant::fromValue(track), qlonglong(60'000'000)});
    // An ignored call leaves no event to wait for, so a fixed pause gives a wrong move time to
    // show.
    QTest::qWait(300);
    EXPECT_LT(std::abs(Position() - 500'000), 100'000);
}

TEST_F(MprisTest, OpenUriPlaysTheFileThroughTheQueue) {
    // Started without a file: the player is on the bus, but has nothing to play and reports the
    // NoTrack path.
    Start({});
    EXPECT_EQ(Get("PlaybackStatus").toString(), "Stopped");
    EXPECT_FALSE(Get("CanPlay").toBool());
    EXPECT_EQ(Metadata().value("mpris:trackid").value<QDBusObjectPath>().path(),
              "/org/mpris/MediaPlayer2/TrackList/NoTrack");

    // What the player cannot open changes nothing.
    Call(kPlayer, "OpenUri", {"https://namido3.example.org/clip.mp4"});
    Call(kPlayer, "OpenUri", {QUrl::fromLocalFile(sandbox.path("missing.mp4")).toString()});
    const QString tagged = fixture("tagged.ogg");
    Call(kPlayer, "OpenUri", {QUrl::fromLocalFile(tagged).toString()});
    ASSERT_TRUE(WaitForStatus("Playing"));
    const QVariantMap metadata = Metadata();
    EXPECT_EQ(metadata.value("xesam:url").toString(), QUrl::fromLocalFile(tagged).toString());
    EXPECT_EQ(metadata.value("xesam:title").toString(), "テストの題名");
    // Compares the complete map, so the announced metadata must agree with the property in every
    // entry.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Announced("Metadata", metadata); }, kBound));
    // Opened as every other file: it heads the history in the settings file.
    EXPECT_TRUE(sandbox.settings().contains("[HIST]\r\n1=" + tagged.toUtf8()));
}

TEST_F(MprisTest, VolumeRateAndRepeatMoveTheKnobsAndAreSaved) {
    Start({fixture("clip.mp4")});
    ASSERT_TRUE(WaitForStatus("Playing"));
    Set("Volume", 0.42);
    EXPECT_DOUBLE_EQ(Get("Volume").toDouble(), 0.42);
    // The bus range 0.0 to 1.0 is saved as a whole number: 0.42 becomes 42. The file is read at
    // once, so it must be written by the time the setter has answered.
    EXPECT_TRUE(sandbox.settings().contains("VOL=42\r\n")) << sandbox.settings().toStdString();
    // Above the range the volume is held at 1.0, and Set still expects a normal reply, not an
    // error.
    Set("Volume", 7.0);
    EXPECT_DOUBLE_EQ(Get("Volume").toDouble(), 1.0);

    Set("LoopStatus", "Track");
    EXPECT_EQ(Get("LoopStatus").toString(), "Track");
    EXPECT_TRUE(sandbox.settings().contains("LOOP=1\r\n"));
    Set("LoopStatus", "None");
    EXPECT_TRUE(sandbox.settings().contains("LOOP=0\r\n"));

    const double slowest = Get("MinimumRate").toDouble();
    const double fastest = Get("MaximumRate").toDouble();
    EXPECT_GT(slowest, 0.0);
    EXPECT_LT(slowest, 0.01);
    EXPECT_DOUBLE_EQ(fastest, 4.0);
    Set("Rate", 2.0);
    EXPECT_NEAR(Get("Rate").toDouble(), 2.0, 0.05);
    // Beyond the maximum the rate is held too: 100.0 reads back as 4.0.
    Set("Rate", 100.0);
    EXPECT_DOUBLE_EQ(Get("Rate").toDouble(), fastest);
}

TEST_F(MprisTest, QuitClosesTheMediumAndEndsTheProgram) {
    Start({fixture("clip.mp4")});
    ASSERT_TRUE(WaitForStatus("Playing"));
    Call("org.mpris.MediaPlayer2", "Raise");
    Call("org.mpris.MediaPlayer2", "Quit");
    // Quit is judged by the process ending, not by its reply.
    ASSERT_TRUE(sandbox.process().waitForFinished(kBound));
    EXPECT_EQ(sandbox.process().exitCode(), 0);
    // Ended as by the close button: the window rectangle was saved.
    EXPECT_TRUE(sandbox.settings().contains("[RECT]"));
}

TEST(MprisWithoutBus, TheProgramPlaysAsBefore) {
    namido::test::ProgramSandbox sandbox;
    ASSERT_TRUE(sandbox.isValid());
    // The address names a path in this test's own sandbox, where it starts no bus. With no player
    // to ask, the clip's path turning up in the settings file is the sign that it was opened.
    sandbox.environment().insert("DBUS_SESSION_BUS_ADDRESS",
                                 "unix:path=" + sandbox.path("no-bus-here"));
    sandbox.environment().insert("QT_QPA_PLATFORM", "offscreen");
    const QString clip = fixture("clip.mp4");
    sandbox.start({clip});
    // The open reached the history and the settings file; the program still runs.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return sandbox.settings().contains(clip.toUtf8()); }, kBound));
    EXPECT_EQ(sandbox.process().state(), QProcess::Running);
}

} // namespace

#include "test_program_mpris.moc"
