// The sound's and the subtitles' delays against the picture: the sound's on
// the sinks' own presentation times (PresentationTimes.h), applied while
// playing without a flush; the subtitles' on the picture, at once, paused too.
// Also the frame steps' promise that the sound plays on with the picture.
#include "PresentationTimes.h"
#include "WindowedEngine.h"
#include "sound_server.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace namido::media {
namespace {

using test::fixture;
using test::PresentationTimes;
using test::waitUntil;
using Kind = PresentationTimes::Kind;

constexpr qint64 kSecond = 10'000'000;
constexpr GstClockTimeDiff kMs = GST_MSECOND;
// A sink that wakes late under load only adds to its lag; one that wakes
// early never does. This much either way is the measurement's own.
constexpr GstClockTimeDiff kTolerance = 40 * kMs;

// The sound goes to a clocked sink (the engine's choice on a machine without
// sound, as here): a buffer is presented when the sink takes it at its time
// on the clock. (A sound server's sink returns once a buffer is written
// ahead into the server's buffer, which says nothing of when it is heard;
// the delay reaches it through the same base class of audio sinks.)
class EngineSyncTest : public test::WindowedEngineTest {
protected:
    PresentationTimes& times = PresentationTimes::instance();

    void SetUp() override {
        WindowedEngineTest::SetUp();
        times.restart();
    }
    // How much later the sound is presented than the picture of the same
    // time, over what the sinks present from now on.
    GstClockTimeDiff soundAfterPicture() {
        const GstClockTime since = PresentationTimes::mark();
        // A second and a half of both: some ten frames of the 10 per second
        // picture, some sixty sound buffers.
        EXPECT_TRUE(waitUntil([&] {
            return times.count(Kind::Video, since) >= 15 && times.count(Kind::Audio, since) >= 40;
        }));
        GstClockTimeDiff audio = 0;
        GstClockTimeDiff video = 0;
        EXPECT_TRUE(times.smallestLag(Kind::Audio, since, audio));
        EXPECT_TRUE(times.smallestLag(Kind::Video, since, video));
        return audio - video;
    }
    // Waits until the sinks have presented what was on its way before now.
    void settle() {
        const GstClockTime since = PresentationTimes::mark();
        ASSERT_TRUE(waitUntil([&] { return times.count(Kind::Video, since) >= 5; }));
    }
};

// A Bluetooth headset plays some 200 ms late; the delay moves the sound by
// what is set, later or earlier, while the file plays on without a seek.
TEST_F(EngineSyncTest, TheSoundDelayMovesTheSoundAgainstThePictureWhilePlaying) {
    render("timed.mp4");
    engine.run();
    settle();
    const GstClockTimeDiff before = soundAfterPicture();
    const int flushesBefore = times.flushes();
    for (const int delay : {300, -250, 0}) {
        SCOPED_TRACE(delay);
        engine.setAudioDelay(delay);
        EXPECT_EQ(engine.audioDelay(), delay);
        settle();
        const GstClockTimeDiff moved = soundAfterPicture() - before;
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
    const GstClockTimeDiff undelayed = soundAfterPicture();
    engine.setAudioDelay(200);
    render("longgop.mp4");
    times.restart();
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
    const GstClockTimeDiff together = soundAfterPicture();
    QSignalSpy paused(&engine, &MediaEngine::graphPaused);
    engine.pause();
    ASSERT_TRUE(test::waitForSignal(paused));
    const qint64 pausedAt = window.frameTimestamp();
    for (int i = 0; i < 15; ++i)
        ASSERT_TRUE(engine.stepFrame(true));
    const qint64 frame = *engine.frameDuration();
    ASSERT_TRUE(waitUntil([&] { return window.frameTimestamp() == pausedAt + 15 * frame; }))
        << window.frameTimestamp() - pausedAt;
    const GstClockTime shown = GstClockTime(window.frameTimestamp()) * 100;
    const GstClockTime since = PresentationTimes::mark();
    engine.run();
    settle();
    GstClockTime firstSound = 0;
    ASSERT_TRUE(times.firstStreamTime(Kind::Audio, since, firstSound));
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
