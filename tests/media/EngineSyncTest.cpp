// The sound's delay against the picture, on the sinks' own presentation
// times (SinkTimeline.h), applied while playing without a flush; the frame
// steps' promise that the sound plays on with the picture; the sound output
// the engine tells of. (The subtitles' delay is tested on the picture, with
// the other subtitle tests.)
#include "SinkTimeline.h"
#include "WindowedEngine.h"
#include "sound_server.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace namido::media {
namespace {

using test::fixture;
using test::SinkTimeline;
using test::waitUntil;
using Kind = SinkTimeline::Kind;

constexpr qint64 kSecond = 10'000'000;
constexpr qint64 kMs = 1'000'000;
// A sink that wakes late under load only adds to its lag; one that wakes
// early never does. This much either way is the measurement's own.
constexpr qint64 kTolerance = 40 * kMs;

// The sound goes to a clocked sink (the engine's choice on a machine without
// sound, as here): a buffer is presented when the sink takes it at its time
// on the clock. (A sound server's sink returns once a buffer is written
// ahead into the server's buffer, which says nothing of when it is heard;
// the delay reaches it through the same base class of audio sinks.)
class EngineSyncTest : public test::WindowedEngineTest {
protected:
    SinkTimeline& times = SinkTimeline::instance();

    void SetUp() override {
        WindowedEngineTest::SetUp();
        times.clear();
    }
    // The buffers of a kind the sinks have presented since `since` (now()).
    QList<SinkTimeline::Buffer> presentedSince(Kind kind, qint64 since) const {
        QList<SinkTimeline::Buffer> presented;
        for (const SinkTimeline::Buffer& buffer : times.buffers(kind)) {
            if (buffer.presented >= since)
                presented.append(buffer);
        }
        return presented;
    }
    // A sink that wakes late only ever adds to its lag: the smallest is its own.
    static qint64 smallestLag(const QList<SinkTimeline::Buffer>& buffers) {
        qint64 lag = std::numeric_limits<qint64>::max();
        for (const SinkTimeline::Buffer& buffer : buffers)
            lag = std::min<qint64>(lag, buffer.presented - buffer.start);
        return lag;
    }
    // How much later the sound is presented than the picture of the same
    // time, over what the sinks present from now on.
    qint64 soundAfterPicture() {
        const qint64 since = SinkTimeline::now();
        // A second and a half of both: some fifteen frames of the 10 per
        // second picture, some sixty sound buffers.
        EXPECT_TRUE(waitUntil([&] {
            return presentedSince(Kind::Video, since).size() >= 15 &&
                   presentedSince(Kind::Audio, since).size() >= 40;
        }));
        return smallestLag(presentedSince(Kind::Audio, since)) -
               smallestLag(presentedSince(Kind::Video, since));
    }
    // Waits until the sinks have presented what was on its way before now.
    void settle() {
        const qint64 since = SinkTimeline::now();
        ASSERT_TRUE(waitUntil([&] { return presentedSince(Kind::Video, since).size() >= 5; }));
    }
};

// A Bluetooth headset plays some 200 ms late; the delay moves the sound by
// what is set, later or earlier, while the file plays on without a seek.
TEST_F(EngineSyncTest, TheSoundDelayMovesTheSoundAgainstThePictureWhilePlaying) {
    render("timed.mp4");
    engine.run();
    settle();
    const qint64 before = soundAfterPicture();
    const int flushesBefore = times.flushes();
    for (const int delay : {300, -250, 0}) {
        SCOPED_TRACE(delay);
        engine.setAudioDelay(delay);
        EXPECT_EQ(engine.audioDelay(), delay);
        settle();
        const qint64 moved = soundAfterPicture() - before;
        EXPECT_NEAR(double(moved), double(delay * kMs), double(kTolerance))
            << "moved by " << moved / kMs << " ms";
    }
    EXPECT_EQ(times.flushes(), flushesBefore) << "applied without a seek";
    EXPECT_EQ(engine.state(), GraphState::Playing);
}

// Set once, the delay holds for the next file, from its start.
TEST_F(EngineSyncTest, TheSoundDelayHoldsForTheNextFile) {
    render("timed.mp4");
    engine.run();
    settle();
    const qint64 undelayed = soundAfterPicture();
    engine.setAudioDelay(200);
    render("longgop.mp4");
    times.clear();
    engine.run();
    settle();
    EXPECT_NEAR(double(soundAfterPicture() - undelayed), double(200 * kMs), double(kTolerance));
}

// Steps forwards move the picture alone. Playing on, the sound starts where
// the picture stands (not where the steps began, with the picture held until
// the sound has caught up), and with it.
TEST_F(EngineSyncTest, AfterFrameStepsTheSoundPlaysOnFromThePictureAndWithIt) {
    render("timed.mp4");
    engine.run();
    settle();
    const qint64 together = soundAfterPicture();
    QSignalSpy paused(&engine, &MediaEngine::graphPaused);
    engine.pause();
    ASSERT_TRUE(test::waitForSignal(paused));
    const qint64 pausedAt = window.frameTimestamp();
    for (int i = 0; i < 15; ++i)
        ASSERT_TRUE(engine.stepFrame(true));
    const qint64 frame = *engine.frameDuration();
    ASSERT_TRUE(waitUntil([&] { return window.frameTimestamp() == pausedAt + 15 * frame; }))
        << window.frameTimestamp() - pausedAt;
    const qint64 shown = qint64(window.frameTimestamp()) * 100;
    const qint64 since = SinkTimeline::now();
    engine.run();
    settle();
    const QList<SinkTimeline::Buffer> sound = presentedSince(Kind::Audio, since);
    ASSERT_FALSE(sound.isEmpty());
    const qint64 firstSound = qint64(sound.first().streamTime);
    EXPECT_NEAR(double(firstSound), double(shown), double(100 * kMs))
        << "the sound starts at " << firstSound / kMs << " ms, the picture at " << shown / kMs;
    EXPECT_NEAR(double(soundAfterPicture() - together), 0.0, double(kTolerance));
}

// The window keeps the sound delay per output: the engine tells which output
// the sound server plays to, and when the sound moves to another.
// The server is up before the engine builds its graph (and chooses its sink).
struct WithSoundServer {
    test::SoundServer server{{"speakers", "headset"}};
};

class EngineSoundDeviceTest : public WithSoundServer, public test::WindowedEngineTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.isRunning());
        WindowedEngineTest::SetUp();
    }
};

TEST_F(EngineSoundDeviceTest, TellsTheOutputTheSoundPlaysToAndWhenItMoves) {
    render("clip.mp4");
    EXPECT_TRUE(waitUntil([&] { return engine.audioOutputDevice() == "speakers"; }))
        << engine.audioOutputDevice().toStdString();
    engine.run();
    QSignalSpy moved(&engine, &MediaEngine::audioOutputChanged);
    ASSERT_TRUE(server.moveStreamsTo("headset"));
    EXPECT_TRUE(test::waitForSignal(moved));
    EXPECT_TRUE(waitUntil([&] { return engine.audioOutputDevice() == "headset"; }))
        << engine.audioOutputDevice().toStdString();

    // A new default output takes the next file.
    ASSERT_TRUE(server.setDefaultOutput("speakers"));
    render("timed.mp4");
    EXPECT_TRUE(waitUntil([&] { return engine.audioOutputDevice() == "speakers"; }))
        << engine.audioOutputDevice().toStdString();
}

} // namespace
} // namespace namido::media
