// Seeks by an amount and frame steps, as the keys ask for them, checked on the
// picture's own timestamps in a real VideoWindow (offscreen). longgop.mp4 has
// a key frame only every 100 frames (0 s, 4 s, 8 s) and B-frames: a step back
// from a key frame lands on the last frame of the group before, which is
// decoded from that group's own key frame, 4 s earlier.
#include "WindowedEngine.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>

namespace namido::media {
namespace {

using test::fixture;
using test::waitUntil;

constexpr qint64 kSecond = 10'000'000;
constexpr qint64 kFrame = 400'000; // 25 frames per second

class EngineStepTest : public test::WindowedEngineTest {
protected:
    // The picture shows frame `index` (and the pipeline has settled there).
    bool showsFrame(qint64 index) {
        return waitUntil([&] {
            return window.frameTimestamp() == index * kFrame &&
                   engine.state() != GraphState::Playing;
        });
    }
    // Stepped once, and waited for the frame it shows.
    void step(bool forwards, qint64 expectedIndex) {
        QSignalSpy settled(&engine, &MediaEngine::positionSettled);
        ASSERT_TRUE(engine.stepFrame(forwards));
        ASSERT_TRUE(test::waitForSignal(settled));
        EXPECT_TRUE(showsFrame(expectedIndex))
            << "frame " << expectedIndex << " expected, shows " << window.frameTimestamp();
    }
};

TEST_F(EngineStepTest, TheFrameDurationComesFromTheFrameRate) {
    const struct {
        const char* file;
        std::optional<qint64> expected;
    } cases[] = {
        {"longgop.mp4", kFrame},
        {"timed.mp4", kSecond / 10},
        {"tone.wav", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        engine.renderFile(fixture(QString::fromUtf8(c.file)));
        EXPECT_TRUE(waitUntil([&] { return engine.frameDuration() == c.expected; }));
    }
}

TEST_F(EngineStepTest, StepsBackAndForthOneFrameEachAcrossAKeyFrame) {
    render("longgop.mp4");
    engine.setPositions(102 * kFrame, std::nullopt);
    ASSERT_TRUE(showsFrame(102));
    for (const qint64 index : {101, 100, 99, 98, 97})
        ASSERT_NO_FATAL_FAILURE(step(false, index)) << "back to " << index;
    for (const qint64 index : {98, 99, 100, 101})
        ASSERT_NO_FATAL_FAILURE(step(true, index)) << "on to " << index;
    EXPECT_EQ(engine.state(), GraphState::Stopped) << "a step changes nothing else";
}

// A held key, or quick presses, ask for the next step before the last has
// landed: each counts from the frame the one before goes to.
TEST_F(EngineStepTest, StepsAskedBeforeTheLastLandedAddUp) {
    render("longgop.mp4");
    engine.setPositions(101 * kFrame, std::nullopt);
    ASSERT_TRUE(showsFrame(101));
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(engine.stepFrame(false));
    EXPECT_TRUE(showsFrame(97)) << window.frameTimestamp();
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(engine.stepFrame(true));
    EXPECT_TRUE(showsFrame(103)) << window.frameTimestamp();
}

TEST_F(EngineStepTest, NoStepPastEitherEndNorWhilePlaying) {
    render("longgop.mp4");
    ASSERT_TRUE(showsFrame(0));
    EXPECT_FALSE(engine.stepFrame(false)) << "nothing before the first frame";
    engine.setPositions(249 * kFrame, std::nullopt);
    ASSERT_TRUE(showsFrame(249));
    EXPECT_FALSE(engine.stepFrame(true)) << "nothing after the last frame";
    EXPECT_TRUE(engine.stepFrame(false));
    EXPECT_TRUE(showsFrame(248));
    engine.run();
    EXPECT_FALSE(engine.stepFrame(false));
    EXPECT_FALSE(engine.stepFrame(true));
    engine.pause();
    ASSERT_TRUE(waitUntil([&] { return engine.stepFrame(false); }));
}

// Every container and codec the fixtures hold, each with its own way of
// telling frame times (B-frames, times in milliseconds, times on some packets
// only, no decoder at all): each step moves the picture by one frame.
class StepEachFormat : public EngineStepTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(StepEachFormat, OneFrameAtATimeBothWays) {
    render(GetParam());
    const std::optional<qint64> frame = engine.frameDuration();
    ASSERT_TRUE(frame);
    engine.setPositions(engine.duration() / 2, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return window.frameTimestamp() > engine.duration() / 3; }));
    qint64 shown = window.frameTimestamp();
    for (const bool forwards : {false, false, false, true, true}) {
        QSignalSpy settled(&engine, &MediaEngine::positionSettled);
        ASSERT_TRUE(engine.stepFrame(forwards));
        ASSERT_TRUE(test::waitForSignal(settled));
        const qint64 expected = shown + (forwards ? *frame : -*frame);
        EXPECT_TRUE(waitUntil([&] {
            return std::abs(window.frameTimestamp() - expected) < *frame / 2;
        })) << (forwards ? "forwards" : "backwards")
            << " from " << shown << ": " << window.frameTimestamp();
        shown = window.frameTimestamp();
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, StepEachFormat,
                         ::testing::Values("clip.mp4", "clip.mkv", "clip.avi", "clip.ogg",
                                           "clip.mpg", "raw.avi", "subtitled.mkv"));

TEST_F(EngineStepTest, AudioAloneHasNoFrameToStep) {
    engine.renderFile(fixture(QStringLiteral("tone.wav")));
    EXPECT_FALSE(engine.stepFrame(true));
    EXPECT_FALSE(engine.stepFrame(false));
}

// timed.mp4 shows ten frames a second for two minutes.
TEST_F(EngineStepTest, ASeekByCountsFromTheLastSeekOnItsWayAndStaysWithinTheFile) {
    render("timed.mp4");
    const qint64 length = engine.duration();
    ASSERT_EQ(engine.seekBy(10 * kSecond), 10 * kSecond);
    EXPECT_EQ(engine.seekBy(5 * kSecond), 15 * kSecond) << "from where the first one goes";
    EXPECT_TRUE(waitUntil([&] { return window.frameTimestamp() == 15 * kSecond; }))
        << window.frameTimestamp();
    EXPECT_EQ(engine.seekBy(-30 * kSecond), 0);
    EXPECT_TRUE(waitUntil([&] { return window.frameTimestamp() == 0; }));
    EXPECT_EQ(engine.seekBy(3600 * kSecond), length - kSecond / 10) << "to the last frame";
}

// A seek to the very end, paused (a key's seek past it, the seek bar's End),
// lands on the last frame: at the length itself no frame would show, the
// picture would stay where it was, and a step would start from there (or,
// forwards, from the end of the stream, which GStreamer refuses).
TEST_F(EngineStepTest, ASeekToTheEndShowsTheLastFrameAndTheStepsGoOnFromIt) {
    const std::function<void(MediaEngine&)> seeksToTheEnd[] = {
        [](MediaEngine& e) { e.seekBy(3600 * kSecond); },
        [](MediaEngine& e) { e.setPositions(e.duration(), std::nullopt); },
    };
    for (const auto& seekToTheEnd : seeksToTheEnd) {
        render("timed.mp4");
        const qint64 last = engine.duration() / (kSecond / 10) - 1;
        engine.setPositions(7 * kSecond, std::nullopt);
        ASSERT_TRUE(waitUntil([&] { return window.frameTimestamp() == 7 * kSecond; }));
        QSignalSpy settled(&engine, &MediaEngine::positionSettled);
        seekToTheEnd(engine);
        ASSERT_TRUE(test::waitForSignal(settled));
        EXPECT_TRUE(waitUntil([&] { return window.frameTimestamp() == last * kSecond / 10; }))
            << window.frameTimestamp();
        EXPECT_FALSE(engine.stepFrame(true)) << "nothing after the last frame";
        QSignalSpy stepped(&engine, &MediaEngine::positionSettled);
        ASSERT_TRUE(engine.stepFrame(false));
        ASSERT_TRUE(test::waitForSignal(stepped));
        EXPECT_TRUE(waitUntil([&] { return window.frameTimestamp() == (last - 1) * kSecond / 10; }))
            << window.frameTimestamp();
    }
}

TEST(EngineStepWithoutFileTest, NothingToSeekOrStep) {
    MediaEngine engine;
    engine.setActive(true);
    EXPECT_EQ(engine.seekBy(kSecond), std::nullopt);
    EXPECT_FALSE(engine.stepFrame(true));
    EXPECT_EQ(engine.frameDuration(), std::nullopt);
}

} // namespace
} // namespace namido::media
