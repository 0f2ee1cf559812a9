// The engine on real fixture files, without a window (video to a clocked fake
// sink). Each step waits for the event it expects.
#include "EngineWaits.h"
#include "fixtures.h"

#include "media/pipeline/Adjustments.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <tuple>

namespace namido::media {
namespace {

using test::fixture;
using test::waitForSignal;
using test::waitUntil;

// Positions and durations are counted in steps of 100 ns, so half a second is 5'000'000 of them.
// The tests compare positions against fractions of this constant.
constexpr qint64 kUnitsPerSecond = 10'000'000;

// Gives each test an engine of its own, already active, with an empty graph and no window. Window
// and activation come in that order because activation is the step that creates the graph. From
// there a test renders a file, which leaves the graph stopped, then runs, pauses or seeks. Signal
// spies are set up before the call that leads to their signal, so an early one is not missed.
class EngineTest : public ::testing::Test {
protected:
    MediaEngine engine;
    void SetUp() override {
        engine.setVideoWindow(nullptr);
        engine.setActive(true);
    }
};

// Needs a second engine, since the fixture's own is already active and its activation has gone by.
TEST_F(EngineTest, ActivationCreatesAnEmptyStoppedGraph) {
    MediaEngine fresh;
    QSignalSpy activated(&fresh, &MediaEngine::activated);
    EXPECT_EQ(fresh.state(), GraphState::Uninitialised);
    fresh.setActive(true);
    // Counted without a turn of the event loop in between, so setActive() has to emit the signal
    // before it returns.
    EXPECT_EQ(activated.count(), 1);
    EXPECT_TRUE(fresh.isActive());
    EXPECT_EQ(fresh.state(), GraphState::Stopped);
    EXPECT_EQ(fresh.duration(), 0);
    fresh.setActive(false);
    EXPECT_EQ(fresh.state(), GraphState::Uninitialised);
}

class RenderEachFormat : public EngineTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RenderEachFormat, RendersAndReportsTheDuration) {
    // The names are UTF-8 literals, one of them in Japanese, so they go through fromUtf8(). A
    // render that fails throws. One that returns has the file ready but not playing, which is why
    // the state below is Stopped.
    ASSERT_NO_THROW(engine.renderFile(fixture(QString::fromUtf8(GetParam()))));
    EXPECT_EQ(engine.state(), GraphState::Stopped);
    // Known, or estimated from the size and bit rate (an MP3 without a header).
    EXPECT_GT(engine.duration(), 0);
    EXPECT_GT(engine.stopPosition(), 0);
    EXPECT_FALSE(engine.filterNames().isEmpty());
}

// Besides the containers, the list holds names with a space, Japanese letters, '&' and '+':
// characters that are easily mangled when a path is turned into a URI or back.
INSTANTIATE_TEST_SUITE_P(Fixtures, RenderEachFormat,
                         ::testing::Values("clip.mp4", "clip.mkv", "clip.avi", "clip.ogg",
                                           "clip.mpg", "tone.wav", "tone.mp3", "with space.mp4",
                                           "日本語の動画.mp4", "A&B.mp4", "a+b.mp4",
                                           "subtitled.mkv"));

TEST_F(EngineTest, PlayPauseStopReachTheirStates) {
    engine.renderFile(fixture(QStringLiteral("clip.mp4")));
    QSignalSpy paused(&engine, &MediaEngine::graphPaused);

    engine.run();
    EXPECT_EQ(engine.state(), GraphState::Playing);
    ASSERT_TRUE(waitUntil([&] { return engine.currentPosition() > 0; }));

    engine.pause();
    // The state answers with what was asked for at once. That the graph has really paused is told
    // later by graphPaused, and the state must read the same before and after it.
    EXPECT_EQ(engine.state(), GraphState::Paused);
    ASSERT_TRUE(waitForSignal(paused));
    EXPECT_EQ(engine.state(), GraphState::Paused);
    const qint64 pausedAt = engine.currentPosition();
    EXPECT_GT(pausedAt, 0);

    engine.run();
    EXPECT_EQ(engine.state(), GraphState::Playing);
    // Measured against the paused position, not 0: a run after a pause has to go on from there,
    // and a position that merely stands still would not pass.
    ASSERT_TRUE(waitUntil([&] { return engine.currentPosition() > pausedAt; }));

    engine.stop();
    EXPECT_EQ(engine.state(), GraphState::Stopped);
    // A stop keeps the graph prerolled: the duration stays readable.
    EXPECT_GT(engine.duration(), 0);
    EXPECT_EQ(paused.count(), 1) << "graphPaused only answers pause requests";
}

// The render has left the graph prerolled, so this pause finds it where it is meant to go. The
// signal must come all the same, or whoever waits for graphPaused after a pause would wait for
// ever.
TEST_F(EngineTest, APauseWhilePausedCompletesToo) {
    engine.renderFile(fixture(QStringLiteral("clip.mp4")));
    QSignalSpy paused(&engine, &MediaEngine::graphPaused);
    engine.pause();
    EXPECT_TRUE(waitForSignal(paused));
}

TEST_F(EngineTest, TheEndOfAShortClipCompletesTheGraph) {
    engine.renderFile(fixture(QStringLiteral("short.mp4")));
    QSignalSpy complete(&engine, &MediaEngine::graphComplete);
    engine.run();
    ASSERT_TRUE(waitForSignal(complete));
    EXPECT_EQ(complete.count(), 1);
}

TEST_F(EngineTest, ARewindWhilePlayingKeepsPlaying) {
    engine.renderFile(fixture(QStringLiteral("clip.mp4")));
    engine.run();
    // Playing past half a second first is what gives the later wait its meaning: a position below
    // half a second can then only come from the rewind.
    ASSERT_TRUE(waitUntil([&] { return engine.currentPosition() > kUnitsPerSecond / 2; }));
    engine.setPositions(0, std::nullopt);
    EXPECT_EQ(engine.state(), GraphState::Playing);
    ASSERT_TRUE(waitUntil([&] { return engine.currentPosition() < kUnitsPerSecond / 2; }));
    // Still running: the position moves on from the start.
    ASSERT_TRUE(waitUntil([&] { return engine.currentPosition() > kUnitsPerSecond / 4; }));
    EXPECT_EQ(engine.state(), GraphState::Playing);
}

TEST_F(EngineTest, RepeatAtTheEndRestartsWithoutStopping) {
    engine.renderFile(fixture(QStringLiteral("short.mp4")));
    QSignalSpy complete(&engine, &MediaEngine::graphComplete);
    engine.run();
    ASSERT_TRUE(waitForSignal(complete));
    // No run() follows: the graph still counts as playing at its end, and the seek alone has to
    // set it going again.
    engine.setPositions(0, std::nullopt);
    // The spy still holds the signal of the first pass, so the number waited for is 2, not 1.
    ASSERT_TRUE(waitForSignal(complete, 2)) << "played through a second time";
    EXPECT_EQ(engine.state(), GraphState::Playing);
}

TEST_F(EngineTest, ASetStopPositionIsKeptAndEndsThePlayThere) {
    engine.renderFile(fixture(QStringLiteral("clip.mp4")));
    QSignalSpy complete(&engine, &MediaEngine::graphComplete);
    EXPECT_EQ(engine.stopPosition(), engine.duration()) << "the duration unless a stop was set";
    // The clip lasts about 3 s, so the stop lies near 1 s and the position at the end must be
    // below about 1.5 s. Playing through to the real end would leave it near 3 s and fail.
    const qint64 stopAt = engine.duration() / 3;
    engine.setPositions(0, stopAt);
    EXPECT_EQ(engine.stopPosition(), stopAt);
    engine.run();
    ASSERT_TRUE(waitForSignal(complete));
    EXPECT_LT(engine.currentPosition(), engine.duration() / 2);
    engine.setPositions(0, std::nullopt);
    EXPECT_EQ(engine.stopPosition(), stopAt) << "a stop of nullopt keeps the stop position";
}

TEST_F(EngineTest, TheNativeVideoSizeIsReported) {
    QSignalSpy sized(&engine, &MediaEngine::videoSizeChanged);
    engine.renderFile(fixture(QStringLiteral("clip.mpg")));
    ASSERT_TRUE(waitForSignal(sized));
    EXPECT_EQ(sized.last().at(0).toInt(), 352);
    EXPECT_EQ(sized.last().at(1).toInt(), 288);
    EXPECT_EQ(engine.videoSize(), QSize(352, 288));
}

// From the video stream's own caps, whatever makes it raw: a video decoder,
// an image decoder (MJPEG), or nothing at all (uncompressed video); with the
// frame grabber of snap mode in the video path as without it.
using SizedFile = std::tuple<const char*, int, int>;
// The parameter pairs a file and its expected size with whether the frame grabber is attached, so
// each file is rendered once with it and once without.
class NativeVideoSize : public EngineTest,
                        public ::testing::WithParamInterface<std::tuple<SizedFile, bool>> {};

// GoogleTest takes only letters, digits and underscores in a parameterised test's name, and no
// name twice. "clip.mp4" becomes "clip_mp4_plain" and "clip_mp4_snap". The case of letters is
// kept, so "clip.avi" and "CLIP.AVI" stay apart. The cast to uchar is needed because isalnum() is
// undefined for negative values other than EOF.
std::string
NativeVideoSizeCaseName(const ::testing::TestParamInfo<std::tuple<SizedFile, bool>>& info) {
    std::string name = std::get<0>(std::get<0>(info.param));
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(uchar(c)); }, '_');
    return name + (std::get<1>(info.param) ? "_snap" : "_plain");
}

TEST_P(NativeVideoSize, ComesFromTheStreamWhateverDecodesIt) {
    const auto& [file, snapMode] = GetParam();
    const auto& [name, width, height] = file;
    // Attached before the render, so that the file is opened with the video path already in the
    // form under test.
    engine.setFrameGrabberAttached(snapMode);
    ASSERT_EQ(engine.isFrameGrabberAttached(), snapMode);
    QSignalSpy sized(&engine, &MediaEngine::videoSizeChanged);
    engine.renderFile(fixture(QString::fromUtf8(name)));
    ASSERT_TRUE(waitForSignal(sized));
    EXPECT_EQ(sized.last().at(0).toInt(), width);
    EXPECT_EQ(sized.last().at(1).toInt(), height);
    // The signal and the getter have to agree: a listener told of the size may ask the engine for
    // it again.
    EXPECT_EQ(engine.videoSize(), QSize(width, height));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, NativeVideoSize,
                         ::testing::Combine(::testing::Values(SizedFile("clip.mp4", 320, 240),
                                                              SizedFile("clip.ogg", 320, 240),
                                                              SizedFile("clip.avi", 320, 240),
                                                              SizedFile("CLIP.AVI", 320, 240),
                                                              SizedFile("clip.mpg", 352, 288),
                                                              SizedFile("colours.mkv", 720, 480),
                                                              SizedFile("raw.avi", 160, 120)),
                                            ::testing::Bool()),
                         NativeVideoSizeCaseName);

TEST_F(EngineTest, AnAudioFileReportsNoVideoSize) {
    // The spy is made anew in each round, so a signal in one mode cannot be counted for the other.
    // QSize::isEmpty() holds for an invalid size as well as for 0 by 0.
    for (const bool snapMode : {false, true}) {
        engine.setFrameGrabberAttached(snapMode);
        QSignalSpy sized(&engine, &MediaEngine::videoSizeChanged);
        engine.renderFile(fixture(QStringLiteral("tone.wav")));
        EXPECT_TRUE(engine.videoSize().isEmpty());
        EXPECT_EQ(sized.count(), 0);
    }
}

// A file GStreamer cannot play fails with its text and code, and the engine
// renders the next file as if nothing had happened.
class BrokenFile : public EngineTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(BrokenFile, FailsWithTextAndCodeAndTheEngineRecovers) {
    try {
        engine.renderFile(fixture(QString::fromUtf8(GetParam())));
        FAIL() << "the render should fail";
    } catch (const EngineError& error) {
        const QString text = error.message();
        const QString code = QString::number(error.code(), 16).toUpper();
        // The message ends in the code as upper-case hex, as in " ($8E040004).". QString::number()
        // writes lower-case digits, hence toUpper().
        EXPECT_TRUE(text.endsWith(QStringLiteral(" ($") + code + QStringLiteral(").")))
            << text.toStdString();
        // The ending alone is 13 characters: the space, "($", eight hex digits and ").". Anything
        // longer has text in front of it.
        EXPECT_GT(text.size(), 13) << "GStreamer's text comes first";
        // The top byte is the same for these errors whatever went wrong: 0x8E040009 masked with
        // 0xFF000000 gives 0x8E000000.
        EXPECT_EQ(error.code() & 0xFF000000u, 0x8E000000u);
    }
    EXPECT_TRUE(engine.isActive()) << "a failed render leaves an active, empty graph";
    EXPECT_EQ(engine.duration(), 0);
    EXPECT_NO_THROW(engine.renderFile(fixture(QStringLiteral("clip.mp4"))));
    QSignalSpy complete(&engine, &MediaEngine::graphComplete);
    engine.run();
    EXPECT_TRUE(waitUntil([&] { return engine.currentPosition() > 0; }));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, BrokenFile,
                         ::testing::Values("random.avi", "truncated.mp4",
                                           "subtitles/text-only.mkv"));

// A medium whose length GStreamer cannot read when it opens it is no empty
// one: it plays to its end, and its length is known by then, in the terms of
// its positions (which start at 0.7 s in these transport streams, where
// their muxer put them).
struct LengthCase {
    // One file and whether its duration can be read as soon as the render returns. The MP4, where
    // it can, shows that the same checks at the end hold for an ordinary file too.
    const char* file;
    bool knownAtOnce;
};

class MediumOfUnknownLength : public EngineTest,
                              public ::testing::WithParamInterface<LengthCase> {};

TEST_P(MediumOfUnknownLength, PlaysToItsEndAndItsLengthIsKnownThen) {
    engine.renderFile(fixture(QString::fromUtf8(GetParam().file)));
    EXPECT_EQ(engine.isDurationUnknown(), !GetParam().knownAtOnce);
    if (!GetParam().knownAtOnce) {
        EXPECT_EQ(engine.duration(), 0);
    }
    // Read before the run, while it is still the first position of the medium. With a start at 0.7
    // s and 3 s of content, the duration at the end has to be near 3.7 s, give or take 0.25 s, not
    // 3 s.
    const qint64 start = engine.currentPosition();
    QSignalSpy complete(&engine, &MediaEngine::graphComplete);
    engine.run();
    ASSERT_TRUE(waitForSignal(complete));
    EXPECT_FALSE(engine.isDurationUnknown());
    EXPECT_NEAR(double(engine.duration()), double(start + 3 * kUnitsPerSecond),
                0.25 * kUnitsPerSecond);
    EXPECT_EQ(engine.stopPosition(), engine.duration());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, MediumOfUnknownLength,
                         ::testing::Values(LengthCase{"lengthless/h264.ts", false},
                                           LengthCase{"lengthless/hevc.ts", false},
                                           LengthCase{"lengthless/mpeg2.ts", false},
                                           LengthCase{"lengthless/mpeg1.m1v", false},
                                           LengthCase{"clip.mp4", true}));

// A medium cut short on disk while it plays, then a seek into the part that
// is gone: GStreamer takes the end of the data for the end of the stream and
// says nothing; the engine reports the failed read, not the end of the
// medium, and renders the next file as ever.
class MediumCutShort : public EngineTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MediumCutShort, ASeekIntoThePartThatIsGoneIsAReadError) {
    // The test cuts the file short, so it works on a copy in a folder that is removed with it. The
    // shared fixture must stay whole for the other tests.
    QTemporaryDir folder;
    const QString copy = folder.filePath(QString::fromUtf8(GetParam()));
    ASSERT_TRUE(QFile::copy(fixture(QString::fromUtf8(GetParam())), copy));
    engine.renderFile(copy);
    QSignalSpy errors(&engine, &MediaEngine::playbackError);
    QSignalSpy complete(&engine, &MediaEngine::graphComplete);
    engine.run();
    ASSERT_TRUE(waitUntil([&] { return engine.currentPosition() > 0; }));
    QFile file(copy);
    ASSERT_TRUE(file.resize(file.size() / 3));
    // Only the first third of the bytes is left, and the seek goes to eight tenths of the
    // duration, well beyond it. In a clip of 3 s that is 2.4 s, with data for roughly the first
    // second.
    engine.setPositions(engine.duration() * 8 / 10, std::nullopt);
    ASSERT_TRUE(waitForSignal(errors));
    EXPECT_EQ(errors.first().first().toString(),
              QStringLiteral("Could not read from resource. ($8E030009)."));
    EXPECT_TRUE(complete.isEmpty()) << "not the end of the medium";
    engine.renderFile(fixture(QStringLiteral("clip.mp4")));
    engine.run();
    EXPECT_TRUE(waitForSignal(complete));
    // Still the one error from the seek: the next file must play to its end without adding
    // another.
    EXPECT_EQ(errors.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Containers, MediumCutShort,
                         ::testing::Values("timed.mp4", "clip.mkv", "clip.avi", "clip.mpg"));

// Below the common top byte, the second byte tells the kind of error (03 for a resource, 04 for a
// stream) and the low half is GStreamer's own number within that kind, so 0x8E04000B is stream
// error 11. The first file is tried again at the end to show that its code does not depend on what
// failed before.
TEST_F(EngineTest, ErrorCodesAreStablePerKind) {
    auto codeOf = [&](const char* name) -> quint32 {
        try {
            engine.renderFile(fixture(QString::fromUtf8(name)));
        } catch (const EngineError& error) {
            return error.code();
        }
        // Reached only if the render succeeds. No error has the code 0, so the comparison fails
        // then.
        return 0;
    };
    EXPECT_EQ(codeOf("random.avi"), 0x8E040004u) << "stream: type not found";
    EXPECT_EQ(codeOf("truncated.mp4"), 0x8E040009u) << "stream: demux";
    EXPECT_EQ(codeOf("subtitles/text-only.mkv"), 0x8E04000Bu) << "stream: format (text alone)";
    EXPECT_EQ(codeOf("random.avi"), 0x8E040004u);
}

TEST_F(EngineTest, RunningAnEmptyGraphIsRefusedWithGStreamersText) {
    try {
        engine.run();
        FAIL() << "an empty graph cannot run";
    } catch (const EngineError& error) {
        EXPECT_TRUE(error.message().endsWith(QStringLiteral(").")));
        EXPECT_TRUE(error.message().contains(QStringLiteral(" ($8E")));
    }
    EXPECT_NO_THROW(engine.stop()) << "stopping an empty graph succeeds";
}

// This engine is never activated and so has no graph. The calls have to throw an EngineError, not
// pass in silence.
TEST_F(EngineTest, AnInactiveEngineRefusesToRenderAndRun) {
    MediaEngine inactive;
    EXPECT_THROW(inactive.renderFile(fixture(QStringLiteral("clip.mp4"))), EngineError);
    EXPECT_THROW(inactive.run(), EngineError);
    EXPECT_THROW(inactive.pause(), EngineError);
}

TEST_F(EngineTest, VolumeIsKeptAndReachesTheAudioPathByTheAttenuationMap) {
    engine.renderFile(fixture(QStringLiteral("tone.wav")));
    for (const int volume : {0, 1, 100, 5000, 9999, 10000}) {
        // Set while a file is loaded, so the value has to reach the audio path of the present
        // graph, not only the next one.
        engine.setVolume(volume);
        EXPECT_EQ(engine.volume(), volume);
        EXPECT_NEAR(engine.audioAmplitude(), volumeAmplitude(volume), 1e-6) << volume;
    }
    engine.setVolume(5000);
    // The loop above compares the engine with volumeAmplitude() itself and would not notice a
    // change in that map. This pins one point of it by number: 5000 is -7.52 dB, an amplitude of
    // about 0.42.
    EXPECT_NEAR(engine.audioAmplitude(), std::pow(10.0, -7.52 / 20.0), 1e-6);
    engine.setVolume(0);
    EXPECT_EQ(engine.audioAmplitude(), 0.0) << "0 is silence";
    // A volume out of range is brought to the nearest end, unlike the colour values, which throw.
    engine.setVolume(20000);
    EXPECT_EQ(engine.volume(), 10000) << "clamped";
    engine.setVolume(-5);
    EXPECT_EQ(engine.volume(), 0);
}

// Deactivating drops the graph, so the volume can only come from the engine's own copy when the
// next one is built.
TEST_F(EngineTest, TheKeptVolumeIsAppliedToTheNextGraph) {
    engine.setVolume(100);
    engine.setActive(false);
    engine.setActive(true);
    engine.renderFile(fixture(QStringLiteral("tone.wav")));
    EXPECT_NEAR(engine.audioAmplitude(), volumeAmplitude(100), 1e-6);
}

// Position advance against the wall clock, bounded loosely: a slow machine
// lags a little behind, never ahead.
double playSpeed(MediaEngine& engine) {
    const qint64 start = engine.currentPosition();
    QElapsedTimer wall;
    wall.start();
    QTest::qWait(1200); // the measuring interval, not a check
    const qint64 advanced = engine.currentPosition() - start;
    // Units of 100 ns divided by 1e4 are milliseconds, and those over the wall clock's
    // milliseconds give the speed. At rate 2, 1200 ms of waiting move the position by 24'000'000
    // units: 2400 / 1200 = 2. The elapsed time is measured because the wait may run over.
    return advanced / 1e4 / double(wall.elapsed());
}

TEST_F(EngineTest, RateTwoAdvancesTwiceAsFastAsTheWallClock) {
    engine.renderFile(fixture(QStringLiteral("tone.wav")));
    // A burst of changes, as a turned knob makes them, ends at the last one.
    engine.setRate(0.5);
    engine.setRate(3.0);
    engine.setRate(2.0);
    EXPECT_EQ(engine.rate(), 2.0);
    engine.run();
    // Lets the play get under way first, so that the time it takes to start does not lower the
    // measured speed.
    ASSERT_TRUE(waitUntil([&] { return engine.currentPosition() > kUnitsPerSecond / 10; }));
    const double speed = playSpeed(engine);
    EXPECT_GT(speed, 1.5);
    EXPECT_LT(speed, 2.5);
}

TEST_F(EngineTest, TheSlowestRateIsKeptAndPlays) {
    engine.renderFile(fixture(QStringLiteral("clip.mp4")));
    engine.run();
    ASSERT_TRUE(waitUntil([&] { return engine.currentPosition() > 0; }));
    // Over the 1200 ms of a measurement this rate moves the position by about half a millisecond.
    // The limit of 0.05 allows 60 ms, room enough for what was still under way at the old rate.
    engine.setRate(0.0004);
    EXPECT_EQ(engine.rate(), 0.0004);
    EXPECT_EQ(engine.state(), GraphState::Playing);
    EXPECT_LT(playSpeed(engine), 0.05);
    engine.setRate(1.0);
    // Each check is a whole measurement of 1.2 s. It is repeated because the first may still
    // include time before the new rate took hold.
    ASSERT_TRUE(waitUntil([&] { return playSpeed(engine) > 0.5; }));
}

TEST_F(EngineTest, ContentTagsAreReadFromTheStream) {
    engine.renderFile(fixture(QStringLiteral("tagged.ogg")));
    // Read straight after the render, without a run: the tags of this file have to be in by the
    // end of the preroll.
    const ContentInfo info = engine.contentInfo();
    EXPECT_EQ(info.author, QStringLiteral("作者の名前"));
    EXPECT_EQ(info.title, QStringLiteral("テストの題名"));
    EXPECT_EQ(info.copyright, QStringLiteral("(c) 2026 Namido"));
    EXPECT_EQ(info.description, QStringLiteral("説明の文"));
}

// A track's title names the track, not the medium: only the container's own
// tags are the medium's. A file of one audio stream keeps its tags in that
// stream (an Ogg Vorbis file's comments): those are the medium's.
TEST_F(EngineTest, TheMediumsTitleIsTheContainersNotATracks) {
    const struct {
        const char* file;
        // No value means that the medium has no title of its own, even though its tracks have
        // theirs.
        std::optional<QString> title;
    } cases[] = {
        {"titled-tracks.mkv", std::nullopt},
        {"titled-film.mkv", QStringLiteral("映画の題名")},
        {"tagged.ogg", QStringLiteral("テストの題名")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        engine.renderFile(fixture(QString::fromUtf8(c.file)));
        engine.run();
        // Tags come with the first buffers: by the time the clip has played a
        // little, all of them are in.
        ASSERT_TRUE(waitUntil([&] { return engine.currentPosition() > kUnitsPerSecond / 2; }));
        const ContentInfo info = engine.contentInfo();
        EXPECT_EQ(info.title, c.title);
        // Empties the graph between the cases, so that a title left from one file cannot pass for
        // the next one's.
        engine.clearGraph();
    }
}

TEST_F(EngineTest, AFileWithoutTagsHasNoContent) {
    engine.renderFile(fixture(QStringLiteral("tone.wav")));
    const ContentInfo info = engine.contentInfo();
    EXPECT_FALSE(info.author);
    EXPECT_FALSE(info.title);
    EXPECT_FALSE(info.copyright);
}

TEST_F(EngineTest, FilterNamesListTheWholePipelineByLongName) {
    engine.renderFile(fixture(QStringLiteral("clip.mkv")));
    const QStringList names = engine.filterNames();
    // These are the descriptive names GStreamer's elements give themselves, not the short ones
    // used to create them: "Matroska demuxer" is matroskademux. The demuxer depends on the file,
    // so it is the one that must be gone after the clear.
    EXPECT_TRUE(names.contains(QStringLiteral("Matroska demuxer")))
        << names.join(u',').toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("Scaletempo")));
    EXPECT_TRUE(names.contains(QStringLiteral("Fake Sink")));
    engine.clearGraph();
    EXPECT_FALSE(engine.filterNames().contains(QStringLiteral("Matroska demuxer")));
}

// The window may close the medium while an open waits for its preroll.
TEST_F(EngineTest, ARenderInterruptedByAClearFailsAndTheEngineRecovers) {
    for (const bool release : {false, true}) {
        // A timer of 0 ms fires at the next turn of the event loop. The first such turn is the one
        // renderFile() makes while it waits, so the clear or release runs inside the render it
        // interrupts.
        QTimer::singleShot(0, &engine,
                           [&] { release ? engine.setActive(false) : engine.clearGraph(); });
        try {
            engine.renderFile(fixture(QStringLiteral("clip.mp4")));
            // ADD_FAILURE() lets the loop go on to the second way of interrupting, where FAIL()
            // would leave the test.
            ADD_FAILURE() << "the render should be interrupted";
        } catch (const EngineError& error) {
            EXPECT_EQ(error.code(), 0x8E100002u);
        }
        EXPECT_EQ(engine.isActive(), !release);
        // After a mere clear the engine is still active and this call must do no harm. After a
        // release it builds the graph the next render needs.
        engine.setActive(true);
        EXPECT_NO_THROW(engine.renderFile(fixture(QStringLiteral("clip.mp4"))));
    }
}

TEST_F(EngineTest, ClearingEmptiesTheGraphAndKeepsItActive) {
    engine.renderFile(fixture(QStringLiteral("clip.mp4")));
    engine.run();
    engine.clearGraph();
    EXPECT_TRUE(engine.isActive());
    EXPECT_EQ(engine.duration(), 0);
    // With nothing loaded, position and duration read as 0 and do not throw, so they may be asked
    // for at any time.
    EXPECT_EQ(engine.currentPosition(), 0);
    EXPECT_NO_THROW(engine.renderFile(fixture(QStringLiteral("clip.ogg"))));
}

// The engine is never activated, so the values live in it and not in a graph. For each one an end
// of its range is accepted and one step beyond it throws: brightness takes 10000 but not 10001,
// hue -180 but not 181. A refused value must leave the earlier one in place, which the reads after
// the throws check.
TEST_F(EngineTest, ColourValuesAreRangeCheckedAndKeptWithoutAGraph) {
    MediaEngine idle;
    EXPECT_EQ(idle.brightness(), 750);
    EXPECT_EQ(idle.contrast(), 10000);
    EXPECT_EQ(idle.hue(), 0);
    EXPECT_EQ(idle.saturation(), 10000);
    idle.setBrightness(10000);
    idle.setContrast(0);
    idle.setHue(-180);
    idle.setSaturation(20000);
    EXPECT_THROW(idle.setBrightness(10001), std::out_of_range);
    EXPECT_THROW(idle.setContrast(-1), std::out_of_range);
    EXPECT_THROW(idle.setHue(181), std::out_of_range);
    EXPECT_THROW(idle.setSaturation(20001), std::out_of_range);
    EXPECT_EQ(idle.brightness(), 10000);
    EXPECT_EQ(idle.contrast(), 0);
    EXPECT_EQ(idle.hue(), -180);
    EXPECT_EQ(idle.saturation(), 20000);
    idle.restoreColorDefaults();
    EXPECT_EQ(idle.brightness(), 750);
    EXPECT_EQ(idle.contrast(), 10000);
    EXPECT_EQ(idle.hue(), 0);
    EXPECT_EQ(idle.saturation(), 10000);
}

} // namespace
} // namespace namido::media
