// A part of a file played over and over, measured where it counts: in the
// running time of what reaches the picture's and the sound's sinks. Each turn
// follows the last without a gap or an overlap above one picture, in
// Matroska with Vorbis and in MP4 with AAC; a rate change keeps the part, a
// seek outside ends it, and a part cleared plays on to the file's end.
#include "EngineWaits.h"
#include "SinkTimeline.h"
#include "fixtures.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace namido::media {
namespace {

using test::fixture;
using test::SinkTimeline;
using test::waitForSignal;
using test::waitUntil;
using Kind = SinkTimeline::Kind;

constexpr qint64 kUnitsPerSecond = 10'000'000;
constexpr qint64 kFrameNs = 40'000'000; // a picture of the clips, 25 a second
constexpr qint64 kFrom = 10'000'000;    // 1.0 s
constexpr qint64 kTo = 22'000'000;      // 2.2 s

class EngineRepeatTest : public ::testing::TestWithParam<const char*> {
protected:
    MediaEngine engine;
    SinkTimeline& timeline = SinkTimeline::instance();
    void SetUp() override {
        engine.setVideoWindow(nullptr);
        engine.setActive(true);
    }
    // The clip playing, its part repeating, and what the sinks got from then on.
    void RepeatPart() {
        ASSERT_NO_THROW(engine.renderFile(fixture(QString::fromLatin1(GetParam()))));
        engine.run();
        ASSERT_TRUE(waitUntil([&] { return engine.currentPosition() > 2'000'000; }));
        engine.setRepeat(kFrom, kTo);
        ASSERT_EQ(engine.repeat(), std::pair(kFrom, kTo));
        timeline.clear();
    }
    bool WaitForTurns(int count) {
        return waitUntil([&] {
            return timeline.turns(Kind::Video).size() >= count &&
                   timeline.turns(Kind::Audio).size() >= count;
        });
    }
    // Every turn from the part's end back to its start, seamless within
    // `pictureGap` and `soundGap` of running time. (The sound's times at
    // another rate than 1 are those of the stretched sound: only where it
    // starts again is the part's.)
    void ExpectSeamlessTurns(qint64 pictureGap, qint64 soundGap) {
        for (const Kind kind : {Kind::Video, Kind::Audio}) {
            SCOPED_TRACE(kind == Kind::Video ? "pictures" : "sound");
            const qint64 gap = kind == Kind::Video ? pictureGap : soundGap;
            for (const SinkTimeline::Turn& turn : timeline.turns(kind)) {
                EXPECT_LE(std::abs(turn.gap), gap) << "gap of " << turn.gap / 1e6 << " ms";
                if (kind == Kind::Video) {
                    EXPECT_NEAR(double(turn.from), kTo * 100.0, 2.0 * kFrameNs);
                }
                EXPECT_NEAR(double(turn.to), kFrom * 100.0, 1.0 * kFrameNs);
            }
        }
    }
};

TEST_P(EngineRepeatTest, EachTurnFollowsTheLastWithoutAGapInPictureOrSound) {
    ASSERT_NO_FATAL_FAILURE(RepeatPart());
    ASSERT_TRUE(WaitForTurns(3));
    ExpectSeamlessTurns(kFrameNs, kFrameNs);
    const qint64 now = engine.currentPosition();
    EXPECT_GE(now, kFrom - kFrameNs / 100);
    EXPECT_LE(now, kTo + kFrameNs / 100);
}

// A rate change is a flushing seek from where the picture stands: inside the
// part, which goes on repeating, twice as fast. The pictures stay within one
// picture's time on screen (half of it at this rate); the stretched sound
// starts its window again at each turn, within one picture of the file's
// time (measured: up to 27 ms of Vorbis, none of AAC).
TEST_P(EngineRepeatTest, ARateChangeKeepsThePart) {
    ASSERT_NO_FATAL_FAILURE(RepeatPart());
    ASSERT_TRUE(WaitForTurns(1));
    QSignalSpy ended(&engine, &MediaEngine::repeatEnded);
    engine.setRate(2.0);
    ASSERT_TRUE(waitUntil([&] { return engine.playbackRate() == 2.0; }));
    // From the first turn at the new rate on: the rate's own seek is no turn.
    timeline.clear();
    ASSERT_TRUE(WaitForTurns(1));
    timeline.clear();
    ASSERT_TRUE(WaitForTurns(2));

    ExpectSeamlessTurns(kFrameNs / 2, kFrameNs);
    EXPECT_EQ(ended.count(), 0);
    EXPECT_EQ(engine.repeat(), std::pair(kFrom, kTo));
}

TEST_P(EngineRepeatTest, ASeekOutsideThePartEndsItAndOneInsideKeepsIt) {
    ASSERT_NO_FATAL_FAILURE(RepeatPart());
    QSignalSpy ended(&engine, &MediaEngine::repeatEnded);
    engine.setPositions(15'000'000, std::nullopt);
    ASSERT_TRUE(
        waitUntil([&] { return std::abs(engine.currentPosition() - 15'000'000) < 3'000'000; }));
    EXPECT_EQ(ended.count(), 0);
    EXPECT_TRUE(engine.repeat());
    engine.setPositions(2'000'000, std::nullopt);
    EXPECT_EQ(ended.count(), 1);
    EXPECT_FALSE(engine.repeat());
    // Played on from there to the file's end, as without a part.
    QSignalSpy completed(&engine, &MediaEngine::graphComplete);
    EXPECT_TRUE(waitForSignal(completed));
}

// Cleared, the part plays out its turn and the file goes on past its end as
// seamlessly, to the end of the file.
TEST_P(EngineRepeatTest, APartClearedPlaysOnToTheEnd) {
    ASSERT_NO_FATAL_FAILURE(RepeatPart());
    ASSERT_TRUE(WaitForTurns(1));
    QSignalSpy completed(&engine, &MediaEngine::graphComplete);
    QSignalSpy ended(&engine, &MediaEngine::repeatEnded);
    timeline.clear();
    engine.clearRepeat();
    EXPECT_FALSE(engine.repeat());
    ASSERT_TRUE(waitForSignal(completed));
    EXPECT_EQ(ended.count(), 0) << "only a seek outside the part tells of its end";
    EXPECT_LE(timeline.turns(Kind::Video).size(), 1) << "at most the turn already under way";
    for (const Kind kind : {Kind::Video, Kind::Audio})
        EXPECT_LE(timeline.largestGap(kind), kFrameNs);
    // The pictures went past the part's end.
    const QList<SinkTimeline::Buffer> pictures = timeline.buffers(Kind::Video);
    ASSERT_FALSE(pictures.isEmpty());
    EXPECT_GT(pictures.last().pts, kTo * 100 + kFrameNs);
}

// A subtitle file loaded while the part turns: the file is rendered anew and
// goes on where it stood, the part with it.
TEST_P(EngineRepeatTest, ASubtitleFileLoadedKeepsThePart) {
    ASSERT_NO_FATAL_FAILURE(RepeatPart());
    ASSERT_TRUE(WaitForTurns(1));
    ASSERT_NO_THROW(engine.loadSubtitleFile(fixture("subtitles/cues.srt")));
    ASSERT_FALSE(engine.subtitleFile().isEmpty());
    EXPECT_EQ(engine.repeat(), std::pair(kFrom, kTo));
    timeline.clear();
    ASSERT_TRUE(WaitForTurns(2));
}

TEST_P(EngineRepeatTest, ANewRenderForgetsThePart) {
    ASSERT_NO_FATAL_FAILURE(RepeatPart());
    ASSERT_NO_THROW(engine.renderFile(fixture("clip.mp4")));
    EXPECT_FALSE(engine.repeat());
    engine.clearGraph();
    EXPECT_FALSE(engine.repeat());
}

INSTANTIATE_TEST_SUITE_P(Containers, EngineRepeatTest, ::testing::Values("clip.mkv", "clip.mp4"),
                         [](const auto& info) {
                             return std::string(info.param).substr(5); // mkv, mp4
                         });

} // namespace
} // namespace namido::media
