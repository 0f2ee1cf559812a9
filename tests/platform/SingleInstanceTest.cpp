#include "PeerSupport.h"

#include "platform/HandOffServer.h"
#include "platform/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace namido::test {
namespace {

using namespace std::chrono_literals;

// A running copy inside the test, on a runtime folder of its own, recording
// everything handed to it in arrival order.
class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_runtime.isValid());
        m_primary = std::make_unique<SingleInstance>();
        QObject::connect(
            m_primary.get(), &SingleInstance::pathReceived,
            [this](const QString& path) { m_events << QStringLiteral("path:") + path; });
        QObject::connect(m_primary.get(), &SingleInstance::activationRequested,
                         [this](const QByteArray& token) {
                             m_events << QStringLiteral("front:") + QString::fromUtf8(token);
                         });
    }

    void becomePrimary() {
        ASSERT_TRUE(m_primary->tryBecomePrimary());
        ASSERT_TRUE(m_primary->isListening());
    }

    // A file that exists, under the test's folder.
    QString makeFile(const QString& relativePath) {
        const QString path = m_files.filePath(relativePath);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }

    static void expectPeerSucceeded(const PeerResult& peer) {
        EXPECT_EQ(peer.exitCode, 0) << peer.errors.toStdString();
    }

    QTemporaryDir m_runtime;
    QTemporaryDir m_files;
    ScopedEnv m_runtimeEnv{"XDG_RUNTIME_DIR", m_runtime.path().toUtf8()};
    ScopedEnv m_wayland{"WAYLAND_DISPLAY", "wayland-test"};
    ScopedEnv m_token{"XDG_ACTIVATION_TOKEN", kUnset};
    ScopedEnv m_startupId{"DESKTOP_STARTUP_ID", kUnset};
    std::unique_ptr<SingleInstance> m_primary;
    QStringList m_events;
};

TEST_F(SingleInstanceTest, SecondCopyHandsOverFilesInOrderThenAsksToComeToFront) {
    becomePrimary();
    const QString first = makeFile(QStringLiteral("one/映画 1.mp4"));
    const QString second = makeFile(QStringLiteral("one/b.mkv"));
    const QString third = makeFile(QStringLiteral("two/relative.avi"));
    ScopedEnv token("XDG_ACTIVATION_TOKEN", "token-123");

    const PeerResult peer =
        RunPeer({QStringLiteral("handoff"), first, second, QStringLiteral("./relative.avi")},
                QFileInfo(third).absolutePath());

    expectPeerSucceeded(peer);
    EXPECT_EQ(m_events,
              QStringList({QStringLiteral("path:") + first, QStringLiteral("path:") + second,
                           QStringLiteral("path:") + third, QStringLiteral("front:token-123")}));
}

TEST_F(SingleInstanceTest, SecondCopyWithoutArgumentsOnlyBringsTheRunningCopyForward) {
    becomePrimary();
    ScopedEnv startup("DESKTOP_STARTUP_ID", "x11-startup-7");

    expectPeerSucceeded(RunPeer({QStringLiteral("handoff")}));

    EXPECT_EQ(m_events, QStringList{QStringLiteral("front:x11-startup-7")});
}

TEST_F(SingleInstanceTest, LongPathsArriveWholeAndImpossiblyLongOnesAreSkipped) {
    becomePrimary();
    const QString path200 = u'/' + QString(199, u'a');
    const QString path5000 = QStringLiteral("/長い/") + QString(4995, u'名');
    const QString pathTooLong = u'/' + QString(40000, u'x');

    expectPeerSucceeded(RunPeer({QStringLiteral("handoff"), path200, pathTooLong, path5000}));

    EXPECT_EQ(m_events,
              QStringList({QStringLiteral("path:") + path200, QStringLiteral("path:") + path5000,
                           QStringLiteral("front:")}));
}

TEST_F(SingleInstanceTest, BadMessagesAreDroppedAndTheNextCopyStillGetsThrough) {
    becomePrimary();
    const QString good = makeFile(QStringLiteral("good.mp4"));
    for (const char* mode :
         {"garbage", "huge-length", "odd-length", "nul-in-path", "truncated-close"}) {
        SCOPED_TRACE(mode);
        m_events.clear();
        // 0: the running copy hung up on the bad peer without answering it.
        expectPeerSucceeded(RunPeer({QString::fromLatin1(mode)}));
        expectPeerSucceeded(RunPeer({QStringLiteral("handoff"), good}));
        EXPECT_EQ(m_events,
                  QStringList({QStringLiteral("path:") + good, QStringLiteral("front:")}));
    }
}

TEST_F(SingleInstanceTest, SilentPeerBlocksNobodyAndIsDroppedAfterTheTimeLimit) {
    m_primary->setClientTimeout(60s);
    becomePrimary();
    const QString good = makeFile(QStringLiteral("good.mp4"));
    QProcess silent;
    StartPeer(silent, {QStringLiteral("truncated-hold")});
    ASSERT_EQ(NextLine(silent), QByteArray("sent"));

    expectPeerSucceeded(RunPeer({QStringLiteral("handoff"), good}));
    EXPECT_EQ(m_events, QStringList({QStringLiteral("path:") + good, QStringLiteral("front:")}));
    EXPECT_EQ(silent.state(), QProcess::Running);
    silent.kill();
    silent.waitForFinished();

    m_primary->setClientTimeout(200ms);
    expectPeerSucceeded(RunPeer({QStringLiteral("truncated-hold")}));
}

// A running copy that hangs up before it has answered (here one that ends and
// is replaced at once): the second copy connects again and sends the file.
TEST_F(SingleInstanceTest, ASecondCopyCutOffBeforeTheAnswerTriesAgain) {
    QLocalServer ending;
    ASSERT_TRUE(ending.listen(m_primary->socketPath()));
    int cutOff = 0;
    QObject::connect(&ending, &QLocalServer::newConnection, [&] {
        QLocalSocket* peer = ending.nextPendingConnection();
        peer->waitForReadyRead(10000);
        peer->abort();
        ++cutOff;
        ending.close();
        EXPECT_TRUE(m_primary->tryBecomePrimary());
    });
    const QString file = makeFile(QStringLiteral("again.mp4"));

    expectPeerSucceeded(RunPeer({QStringLiteral("direct-handoff"), file}));

    EXPECT_EQ(cutOff, 1);
    EXPECT_EQ(m_events, QStringList({QStringLiteral("path:") + file, QStringLiteral("front:")}));
}

// The hint a starting copy reads before deciding to load its media engine:
// only a copy that really listens counts, not a socket left by a crashed one.
TEST_F(SingleInstanceTest, ARunningCopyIsSeenOnlyWhileItListens) {
    EXPECT_FALSE(SingleInstance::runningCopyAnswers());

    QProcess crashed;
    StartPeer(crashed, {QStringLiteral("compete"), m_runtime.path()});
    ASSERT_EQ(NextLine(crashed), QByteArray("ready"));
    ASSERT_EQ(NextLine(crashed), QByteArray("primary"));
    EXPECT_TRUE(SingleInstance::runningCopyAnswers());
    crashed.kill();
    crashed.waitForFinished();
    ASSERT_TRUE(QFileInfo::exists(m_primary->socketPath()));
    EXPECT_FALSE(SingleInstance::runningCopyAnswers());

    becomePrimary();
    EXPECT_TRUE(SingleInstance::runningCopyAnswers());
    // The probe's dropped connection costs the running copy nothing.
    const QString file = makeFile(QStringLiteral("after-probe.mp4"));
    expectPeerSucceeded(RunPeer({QStringLiteral("handoff"), file}));
    EXPECT_EQ(m_events, QStringList({QStringLiteral("path:") + file, QStringLiteral("front:")}));
}

TEST_F(SingleInstanceTest, SocketLeftByACrashedCopyIsReplaced) {
    QProcess crashed;
    StartPeer(crashed, {QStringLiteral("compete"), m_runtime.path()});
    ASSERT_EQ(NextLine(crashed), QByteArray("ready"));
    ASSERT_EQ(NextLine(crashed), QByteArray("primary"));
    crashed.kill(); // SIGKILL: no chance to clean up
    crashed.waitForFinished();
    ASSERT_TRUE(QFileInfo::exists(m_primary->socketPath()));

    becomePrimary();

    const QString good = makeFile(QStringLiteral("after-crash.mp4"));
    expectPeerSucceeded(RunPeer({QStringLiteral("handoff"), good}));
    EXPECT_EQ(m_events, QStringList({QStringLiteral("path:") + good, QStringLiteral("front:")}));
}

TEST_F(SingleInstanceTest, CopiesStartedTogetherEndAsOneRunningCopy) {
    // Each round leaves the winner killed, so the next round also races over
    // a stale socket.
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const QString go = m_files.filePath(QStringLiteral("go-%1").arg(round));
        std::array<QProcess, 3> copies;
        for (QProcess& copy : copies)
            StartPeer(copy, {QStringLiteral("compete"), go});
        for (QProcess& copy : copies)
            ASSERT_EQ(NextLine(copy), QByteArray("ready"));
        QFile(go).open(QIODevice::WriteOnly);

        std::vector<std::string> outcomes;
        for (QProcess& copy : copies)
            outcomes.push_back(NextLine(copy).value_or("none").toStdString());
        std::sort(outcomes.begin(), outcomes.end());
        EXPECT_EQ(outcomes, std::vector<std::string>({"primary", "secondary", "secondary"}));
        // The winner really serves: a further copy hands over to it.
        EXPECT_EQ(RunPeer({QStringLiteral("handoff")}).exitCode, 0);
        for (QProcess& copy : copies) {
            copy.kill();
            copy.waitForFinished();
        }
    }
}

TEST_F(SingleInstanceTest, PeerOfAnotherUserIsRefused) {
    const QString why = WhyNotAsNobody();
    if (!why.isEmpty())
        GTEST_SKIP() << "cannot run a peer as another user: " << why.toStdString();
    becomePrimary();
    // Open the way to the socket, as a careless runtime folder would: only the
    // peer check is left to keep the other user out.
    ASSERT_EQ(::chmod(QFile::encodeName(m_runtime.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(m_primary->socketPath()).constData(), 0777), 0);
    const QString good = makeFile(QStringLiteral("mine.mp4"));

    const PeerResult stranger =
        RunPeer({QStringLiteral("direct-handoff"), QStringLiteral("/tmp/theirs.mp4")}, {}, true);

    EXPECT_EQ(stranger.exitCode, 1) << stranger.errors.toStdString();
    EXPECT_TRUE(m_events.isEmpty()) << m_events.join(u' ').toStdString();
    expectPeerSucceeded(RunPeer({QStringLiteral("handoff"), good}));
    EXPECT_EQ(m_events, QStringList({QStringLiteral("path:") + good, QStringLiteral("front:")}));
}

// Sets this process's open-file limit for the life of the object.
class ScopedFileLimit {
public:
    explicit ScopedFileLimit(rlim_t soft) {
        ::getrlimit(RLIMIT_NOFILE, &m_old);
        struct rlimit changed = m_old;
        changed.rlim_cur = std::min(soft, m_old.rlim_max);
        ::setrlimit(RLIMIT_NOFILE, &changed);
    }
    ~ScopedFileLimit() { restore(); }
    ScopedFileLimit(const ScopedFileLimit&) = delete;
    ScopedFileLimit& operator=(const ScopedFileLimit&) = delete;
    void restore() { ::setrlimit(RLIMIT_NOFILE, &m_old); }

    // Just above what the process has open: a flood of peers runs it out of
    // descriptors.
    static rlim_t NearlyUsedUp(int headroom) { return rlim_t(OpenDescriptors() + headroom); }
    static rlim_t All() { return RLIM_INFINITY; }

private:
    static int OpenDescriptors() {
        return int(
            QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
    }
    struct rlimit m_old {};
};

// A thousand connections that send nothing, with descriptors to spare and with
// the running copy at its open-file limit: it holds no more than the bound of
// idle peers, keeps listening, and the next hand-offs get through at once.
TEST_F(SingleInstanceTest, AFloodOfIdlePeersNeitherStopsTheListeningNorHoldsMoreThanTheBound) {
    m_primary->setClientTimeout(60s); // no peer leaves by its time limit here
    becomePrimary();
    for (const bool nearTheFileLimit : {false, true}) {
        SCOPED_TRACE(nearTheFileLimit ? "near the open-file limit" : "descriptors to spare");
        m_events.clear();
        QProcess flood;
        {
            ScopedFileLimit limit(
                nearTheFileLimit ? ScopedFileLimit::NearlyUsedUp(HandOffServer::kMaxIdlePeers / 2)
                                 : ScopedFileLimit::All());
            StartPeer(flood, {QStringLiteral("flood"), QStringLiteral("1000")});
            ASSERT_EQ(NextLine(flood), QByteArray("flooded"));
            const std::optional<QByteArray> held = NextLine(flood);
            ASSERT_TRUE(held);
            EXPECT_LE(held->mid(5).toInt(), HandOffServer::kMaxIdlePeers) << held->toStdString();
        }
        EXPECT_TRUE(m_primary->isListening());
        EXPECT_TRUE(QFileInfo::exists(m_primary->socketPath()));

        // A hand-off gets through, and so does the next start: one running copy.
        // So does a copy that writes only a while after connecting: the silent
        // peers held never lock out a slow newcomer.
        const QString first = makeFile(QStringLiteral("after-flood.mp4"));
        expectPeerSucceeded(RunPeer({QStringLiteral("direct-handoff"), first}));
        const QString second = makeFile(QStringLiteral("next-start.mp4"));
        expectPeerSucceeded(RunPeer({QStringLiteral("handoff"), second}));
        const QString third = makeFile(QStringLiteral("slow-copy.mp4"));
        expectPeerSucceeded(RunPeer({QStringLiteral("late-handoff"), third}));
        EXPECT_EQ(m_events,
                  QStringList({QStringLiteral("path:") + first, QStringLiteral("front:"),
                               QStringLiteral("path:") + second, QStringLiteral("front:"),
                               QStringLiteral("path:") + third, QStringLiteral("front:")}));
        flood.kill();
        flood.waitForFinished();
    }
}

// A file manager opening a selection with one program start per file: every
// copy hands its file over and ends, and none of them becomes a second running
// copy.
TEST_F(SingleInstanceTest, EveryCopyOfAStormStartedAtOnceHandsOverItsFile) {
    // Three pipes per copy and the running copy's end of each connection.
    const ScopedFileLimit descriptors(ScopedFileLimit::All());
    becomePrimary();
    for (const int count : {50, 200}) {
        SCOPED_TRACE(count);
        m_events.clear();
        const QString go = m_files.filePath(QStringLiteral("go-%1").arg(count));
        QFile gate(go);
        ASSERT_TRUE(gate.open(QIODevice::WriteOnly));
        ASSERT_EQ(::flock(gate.handle(), LOCK_EX), 0);
        QStringList files;
        std::vector<std::unique_ptr<QProcess>> copies;
        for (int i = 0; i < count; ++i) {
            files << makeFile(QStringLiteral("storm-%1/%2.mp4").arg(count).arg(i));
            copies.push_back(std::make_unique<QProcess>());
            copies.back()->setProcessChannelMode(QProcess::MergedChannels);
            StartPeer(*copies.back(), {QStringLiteral("handoff-at"), go, files.last()});
        }
        for (const auto& copy : copies)
            ASSERT_EQ(NextLine(*copy), QByteArray("ready"));
        ::flock(gate.handle(), LOCK_UN);
        // The running copy's UI thread is busy for a while, as when it opens
        // a file: the copies queue up meanwhile.
        QThread::sleep(3);

        const bool ended = PumpUntil(
            [&] {
                return std::all_of(copies.begin(), copies.end(), [](const auto& copy) {
                    return copy->state() == QProcess::NotRunning;
                });
            },
            300000);
        ASSERT_TRUE(ended);
        int handedOver = 0;
        for (const auto& copy : copies) {
            // 1: it gave up; 3: it became a second running copy.
            EXPECT_EQ(copy->exitCode(), 0) << copy->readAll().toStdString();
            handedOver += copy->exitCode() == 0;
        }
        EXPECT_EQ(handedOver, count);
        QStringList received;
        for (const QString& event : std::as_const(m_events)) {
            if (event.startsWith(QStringLiteral("path:")))
                received << event.mid(5);
        }
        received.sort();
        files.sort();
        EXPECT_EQ(received, files);
        EXPECT_EQ(m_events.count(QStringLiteral("front:")), count);
        EXPECT_TRUE(m_primary->isListening());
    }
}

TEST(HandOffServer, StopsListeningAndRemovesItsSocketOnlyWhenDestroyed) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("s.socket"));
    {
        HandOffServer server;
        ASSERT_TRUE(server.listen(path));
        EXPECT_TRUE(QFileInfo::exists(path));
        HandOffServer second;
        EXPECT_FALSE(second.listen(path));
        EXPECT_FALSE(second.errorString().isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(path));
}

// A copy that found the socket dead and listens in its place keeps its socket
// when the copy that was there before ends after all.
TEST(HandOffServer, LeavesASocketPutInItsPlaceByAnotherCopy) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("s.socket"));
    auto first = std::make_unique<HandOffServer>();
    ASSERT_TRUE(first->listen(path));
    ASSERT_TRUE(QFile::remove(path));
    HandOffServer second;
    ASSERT_TRUE(second.listen(path));
    first.reset();
    EXPECT_TRUE(QFileInfo::exists(path));
    QLocalSocket peer;
    peer.connectToServer(path);
    EXPECT_TRUE(peer.waitForConnected(5000));
}

// The socket's name: one per user (the runtime folder) and per desktop.
TEST(SingleInstanceKey, OneSocketPerDisplayAndScreensOfOneDisplayShareIt) {
    QTemporaryDir runtime;
    ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    ScopedEnv wayland("WAYLAND_DISPLAY", kUnset);
    auto keyFor = [](const QByteArray& display) {
        ScopedEnv x11("DISPLAY", display);
        return SingleInstance().socketPath();
    };

    EXPECT_EQ(keyFor(":0"), keyFor(":0.0"));
    EXPECT_EQ(keyFor("host:10"), keyFor("host:10.1"));
    EXPECT_NE(keyFor(":0"), keyFor(":1"));
    EXPECT_TRUE(keyFor(":0").startsWith(runtime.path() + QStringLiteral("/namido3-")));
    EXPECT_FALSE(QFileInfo(keyFor("../../etc/x:0")).fileName().contains(u'/'));
    const QString x11Key = keyFor(":0");
    ScopedEnv waylandSet("WAYLAND_DISPLAY", "wayland-1");
    // Under Wayland the compositor's display names the desktop, whatever
    // X server Xwayland offers.
    EXPECT_EQ(keyFor(":0"), keyFor(":1"));
    EXPECT_NE(keyFor(":0"), x11Key);
}

TEST(SingleInstanceKey, WithoutRuntimeFolderAPrivateFolderUnderTmpIsUsed) {
    const QString program = QStringLiteral("namido3test%1").arg(::getpid());
    ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", kUnset);
    const QString folder = QStringLiteral("/tmp/%1-%2").arg(program).arg(::geteuid());

    const QString socket = SingleInstance(program).socketPath();

    EXPECT_EQ(QFileInfo(socket).absolutePath(), folder);
    struct stat info {};
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    QDir(folder).removeRecursively();
}

} // namespace
} // namespace namido::test
