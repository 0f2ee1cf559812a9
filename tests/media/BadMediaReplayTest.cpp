// Damaged media through the engine as the window drives it: render, run for a
// moment, close. Every file either plays or fails with an engine error; none
// may crash the process or hang it past the bound.
#include "BadMedia.h"
#include "EngineWaits.h"
#include "fixtures.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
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

} // namespace
} // namespace namido::media
