// Damaged media through the engine as the window drives it: render, run for a
// moment, close. Every file either plays or fails with an engine error; none
// may crash the process or hang it past the bound.
#include "BadMedia.h"
#include "EngineWaits.h"
#include "fixtures.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

namespace namido::media {
namespace {

using namespace std::chrono_literals;

// Far above the engine's own 15 s limit for a preroll.
constexpr auto kBoundPerFile = 60s;
constexpr int kPlayMs = 1000;

// Ends the process, naming the file, when one file takes longer than the
// bound: a hang inside the engine cannot be caught any other way.
class Watchdog {
public:
    Watchdog()
        : m_thread([this] {
              std::unique_lock lock(m_mutex);
              while (!m_done) {
                  const auto started = m_started;
                  if (m_changed.wait_for(lock, kBoundPerFile,
                                         [&] { return m_done || m_started != started; }))
                      continue;
                  std::fprintf(stderr, "hung for %llds on %s\n",
                               static_cast<long long>(kBoundPerFile.count()), m_file.c_str());
                  std::abort();
              }
          }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    void begin(const QString& file) {
        {
            std::lock_guard lock(m_mutex);
            m_file = file.toStdString();
            ++m_started;
        }
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_file;
    unsigned m_started = 0;
    bool m_done = false;
    std::thread m_thread;
};

enum class Outcome { Played, RenderError, PlaybackError };

Outcome Replay(MediaEngine& engine, const QString& path) {
    engine.setActive(true);
    QSignalSpy errors(&engine, &MediaEngine::playbackError);
    QSignalSpy complete(&engine, &MediaEngine::graphComplete);
    Outcome outcome = Outcome::Played;
    try {
        engine.renderFile(path);
        engine.run();
        test::waitUntil([&] { return !errors.isEmpty() || !complete.isEmpty(); }, kPlayMs);
        if (!errors.isEmpty())
            outcome = Outcome::PlaybackError;
        engine.stop();
    } catch (const EngineError& error) {
        outcome = Outcome::RenderError;
        EXPECT_EQ(error.code() & 0xFF000000u, 0x8E000000u) << error.what();
    }
    engine.clearGraph();
    engine.setActive(false);
    return outcome;
}

TEST(BadMediaReplay, EveryDamagedFilePlaysOrFailsWithAnEngineError) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QStringList files = test::WriteBadMedia(test::fixturesDir(), folder.path());
    ASSERT_GE(files.size(), test::BadMediaSources().size() * 8);

    MediaEngine engine;
    engine.setVideoWindow(nullptr);
    Watchdog watchdog;
    int played = 0;
    int failed = 0;
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        watchdog.begin(file);
        (Replay(engine, file) == Outcome::Played ? played : failed)++;
    }
    std::printf("%lld damaged files: %d played, %d failed with an engine error\n",
                static_cast<long long>(files.size()), played, failed);
    // The text and the empty file never play.
    EXPECT_GE(failed, 2);
}

// --- Hostile subtitle files --------------------------------------------------
//
// Each case beside a clip, played to its end and closed by the probe
// (subtitle_probe.cpp) in a process of its own. Whatever a subtitle file asks
// for, the player stays within what the same clip costs without it: the
// picture moves on at its rate, the UI thread answers, a close is quick, and
// the memory it takes stays within a fixed margin of that clip's.

// The clip's own size: subtitles are drawn at the size the picture is shown.
constexpr QSize kProbeWindow(1280, 720);
// Well above a normal open, play and close, and far below a hang.
constexpr auto kProbeBound = 120s;
constexpr qint64 kCloseBoundMs = 2000;
constexpr qint64 kUiStallBoundMs = 2000;
constexpr qint64 kMemoryMarginKb = 300 * 1024;
// What the clip alone may take before its probe is stopped.
constexpr qint64 kBaselineLimitKb = 2 * 1024 * 1024;

using ProbeFigures = std::map<std::string, qint64>;

// The resident memory of a running process, in kB; 0 when it cannot be read.
qint64 ResidentKb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// The probe's figures; empty when it failed, hung or took more memory than
// `memoryLimitKb` (it is stopped then: a read without end would take all of
// the machine's).
ProbeFigures Probe(const QString& medium, qint64 memoryLimitKb, QString& output) {
    QProcess probe;
    probe.setProcessChannelMode(QProcess::MergedChannels);
    // AddressSanitizer keeps freed memory aside (256 MB of it by default) to
    // catch its use: the memory a case takes would count it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (environment.contains(QStringLiteral("ASAN_OPTIONS")))
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS")) +
                               QStringLiteral(":quarantine_size_mb=8"));
    probe.setProcessEnvironment(environment);
    probe.start(
        test::binaryDir() + QStringLiteral("/tests/media/subtitle_probe"),
        {medium, QStringLiteral("%1x%2").arg(kProbeWindow.width()).arg(kProbeWindow.height())});
    QElapsedTimer running;
    running.start();
    QString stopped;
    while (!probe.waitForFinished(50)) {
        if (probe.state() == QProcess::NotRunning)
            break;
        if (running.elapsed() > std::chrono::milliseconds(kProbeBound).count())
            stopped = QStringLiteral("hung");
        else if (ResidentKb(probe.processId()) > memoryLimitKb)
            stopped = QStringLiteral("took more than %1 kB").arg(memoryLimitKb);
        if (!stopped.isEmpty()) {
            probe.kill();
            probe.waitForFinished();
            break;
        }
    }
    output = QString::fromLocal8Bit(probe.readAll()) + stopped;
    ProbeFigures figures;
    if (!stopped.isEmpty() || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return figures;
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        const QStringList parts = line.split(QLatin1Char(' '));
        bool number = false;
        const qint64 value = parts.size() == 2 ? parts[1].toLongLong(&number) : 0;
        if (number)
            figures[parts[0].toStdString()] = value;
    }
    return figures;
}

} // namespace
} // namespace namido::media

namespace namido::test {
void PrintTo(const HostileSubtitle& hostile, std::ostream* out) {
    *out << hostile.name.toStdString();
}
} // namespace namido::test

namespace namido::media {
namespace {

class HostileSubtitleReplay : public ::testing::TestWithParam<test::HostileSubtitle> {
protected:
    static ProbeFigures baseline;

    static void SetUpTestSuite() {
        QTemporaryDir folder;
        const QString medium = folder.path() + QStringLiteral("/m.mkv");
        ASSERT_TRUE(QFile::link(test::fixture(QStringLiteral("subtitles/hd.mkv")), medium));
        QString output;
        baseline = Probe(medium, kBaselineLimitKb, output);
        ASSERT_EQ(baseline["complete"], 1) << output.toStdString();
    }
};

ProbeFigures HostileSubtitleReplay::baseline;

TEST_P(HostileSubtitleReplay, ThePlayerStaysWithinWhatTheClipCostsWithoutIt) {
    ASSERT_EQ(baseline["complete"], 1);
    QTemporaryDir folder;
    const QString medium = test::WriteHostileSubtitle(
        GetParam(), test::fixturesDir() + QStringLiteral("/subtitles"), folder.path());
    ASSERT_FALSE(medium.isEmpty());
    QString output;
    ProbeFigures figures = Probe(medium, baseline["peak_rss_kb"] + kMemoryMarginKb, output);
    ASSERT_FALSE(figures.empty()) << "the probe failed or hung:\n" << output.toStdString();
    SCOPED_TRACE(output.toStdString());
    EXPECT_EQ(figures["complete"], 1) << "played to its end";
    EXPECT_GE(figures["rendered"], baseline["rendered"] / 2) << "the picture moved on at its rate";
    EXPECT_LE(figures["close_ms"], kCloseBoundMs);
    EXPECT_LE(figures["ui_stall_ms"], kUiStallBoundMs);
    EXPECT_LE(figures["peak_rss_kb"] - baseline["peak_rss_kb"], kMemoryMarginKb);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileSubtitleReplay,
                         ::testing::ValuesIn(test::HostileSubtitles()), [](const auto& info) {
                             std::string name = info.param.name.toStdString();
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             }
                             return name;
                         });

} // namespace
} // namespace namido::media
