// The engine painting into a real VideoWindow (offscreen): frames arrive,
// scaled to the area, accurate after a seek, and changed by the colour balance;
// the frame grabber of snap mode keeps the frame on screen at its own size.
#include "WindowedEngine.h"
#include "colours.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <QTransform>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace namido::media {
namespace {

using test::fixture;
using test::waitForSignal;
using test::waitUntil;

constexpr qint64 kFrameUnits = 400'000; // 40 ms: one frame at 25 per second

struct Stats {
    double meanLuma = 0;
    double meanChroma = 0; // mean of max(r,g,b) - min(r,g,b)
    double lumaSpread = 0; // standard deviation of luma
};

Stats statsOf(const QImage& image) {
    Stats s;
    double sumSquares = 0;
    const qint64 count = qint64(image.width()) * image.height();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            const double luma = 0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p);
            s.meanLuma += luma;
            sumSquares += luma * luma;
            s.meanChroma +=
                std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)});
        }
    }
    s.meanLuma /= count;
    s.meanChroma /= count;
    s.lumaSpread = std::sqrt(std::max(0.0, sumSquares / count - s.meanLuma * s.meanLuma));
    return s;
}

class EnginePictureTest : public test::WindowedEngineTest {
protected:
    // Waits for a frame after the current one; a deep copy of it.
    QImage nextFrame() {
        const quint64 before = window.framesShown();
        EXPECT_TRUE(waitUntil([&] { return window.framesShown() > before; }));
        return window.frame().image.copy();
    }
};

TEST_F(EnginePictureTest, TheFirstFrameIsShownAfterTheRender) {
    render("clip.mp4");
    const VideoFrame& frame = window.frame();
    // 320x240 fits the area: not enlarged by GStreamer, the painter does that.
    EXPECT_EQ(frame.image.size(), QSize(320, 240));
    EXPECT_EQ(window.pictureRect(), QRect(29, 0, 521, 391));
    EXPECT_GT(statsOf(frame.image).meanChroma, 30) << "colour bars, not black";
    EXPECT_EQ(frame.timestamp, 0);
}

TEST_F(EnginePictureTest, FramesAreScaledDownToTheAreaAndFollowAResize) {
    window.resize(160, 200);
    render("clip.mpg");
    EXPECT_EQ(window.frame().image.size(), QSize(160, 131)) << "352x288 fitted into 160x200";
    // Paused: the picture is prerolled again at the new size.
    window.resize(100, 60);
    ASSERT_TRUE(waitUntil([&] { return window.frame().image.size() == QSize(73, 60); }));
    EXPECT_EQ(window.pictureRect().size(), QSize(73, 60));
}

// A 10-bit picture is made small by the depth reducer in front of the
// scaler: it follows the area's size as the scaler does, paused and playing.
TEST_F(EnginePictureTest, ATenBitPictureFollowsAResize) {
    window.resize(320, 240);
    render("colours-hd10.mkv");
    EXPECT_EQ(window.frame().image.size(), QSize(320, 180)) << "1280x720 fitted into 320x240";
    window.resize(200, 300);
    ASSERT_TRUE(waitUntil([&] { return window.frame().image.size() == QSize(200, 113); }));
    engine.clearGraph();
    render("moving-hevc10.mkv");
    engine.run();
    window.resize(320, 240);
    ASSERT_TRUE(waitUntil([&] { return window.frame().image.size() == QSize(320, 180); }));
}

TEST_F(EnginePictureTest, PlayingShowsFramesInOrder) {
    render("clip.mp4");
    engine.run();
    qint64 last = -1;
    for (int i = 0; i < 10; ++i) {
        nextFrame();
        EXPECT_GT(window.frameTimestamp(), last);
        last = window.frameTimestamp();
    }
}

TEST_F(EnginePictureTest, ASeekToHalfShowsTheFrameThere) {
    render("clip.mp4");
    const qint64 target = engine.duration() / 2;
    engine.setPositions(target, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return window.frameTimestamp() > 0; }));
    EXPECT_LE(window.frameTimestamp(), target);
    EXPECT_GT(window.frameTimestamp(), target - kFrameUnits);
    EXPECT_LT(std::abs(engine.currentPosition() - target), kFrameUnits);
    EXPECT_EQ(engine.state(), GraphState::Stopped) << "a seek does not change the state";
}

TEST_F(EnginePictureTest, ASeekWhilePlayingLandsOnTheFrameAsked) {
    render("clip.mkv");
    engine.run();
    nextFrame();
    const qint64 target = engine.duration() * 3 / 4;
    engine.setPositions(target, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return window.frameTimestamp() >= target - kFrameUnits; }));
    EXPECT_LT(window.frameTimestamp(), target + 2 * kFrameUnits) << "the first frame after it";
}

// A knob turned fast is a burst of rate changes, each a flushing seek from
// where the picture stands, arriving while the one before still flushes. The
// frames of timed.mp4 show their own time; none shown may come from before
// the place the turns started at.
TEST_F(EnginePictureTest, FastRateTurnsNeverMoveThePicture) {
    constexpr qint64 kStart = 61 * 10'000'000LL;
    constexpr qint64 kTenthFrame = 1'000'000; // 10 frames per second
    render("timed.mp4");
    for (const bool playing : {true, false}) {
        SCOPED_TRACE(playing ? "playing" : "paused");
        engine.setRate(1.0);
        engine.setPositions(kStart, std::nullopt);
        playing ? engine.run() : engine.pause();
        ASSERT_TRUE(waitUntil([&] { return window.frameTimestamp() >= kStart - kTenthFrame; }));
        qint64 earliest = window.frameTimestamp();
        auto watch = [&](int ms) {
            QElapsedTimer pace;
            pace.start();
            while (pace.elapsed() < ms) {
                QTest::qWait(2);
                earliest = std::min(earliest, window.frameTimestamp());
            }
        };
        // Up, then down, a step every few milliseconds as a hand turns a knob.
        for (const auto& [from, to] : {std::pair{1.0, 2.5}, std::pair{2.5, 0.4}}) {
            constexpr int kSteps = 40;
            for (int step = 1; step <= kSteps; ++step) {
                engine.setRate(from + (to - from) * step / kSteps);
                watch(6);
            }
            watch(400);
        }
        EXPECT_GE(earliest, kStart - kTenthFrame);
        EXPECT_GE(engine.currentPosition(), kStart - kTenthFrame);
        engine.pause();
    }
}

TEST_F(EnginePictureTest, ColourBalanceChangesThePictureAndDefaultsLeaveItUntouched) {
    render("clip.mp4");
    const QImage neutral = window.frame().image.copy();
    const Stats base = statsOf(neutral);

    engine.setBrightness(5000);
    const Stats brighter = statsOf(nextFrame());
    EXPECT_GT(brighter.meanLuma, base.meanLuma + 20);

    engine.restoreColorDefaults();
    EXPECT_EQ(nextFrame(), neutral) << "the defaults give the untouched picture";

    engine.setContrast(2000);
    EXPECT_LT(statsOf(nextFrame()).lumaSpread, base.lumaSpread / 2);

    engine.restoreColorDefaults();
    nextFrame();
    engine.setSaturation(0);
    EXPECT_LT(statsOf(nextFrame()).meanChroma, 8);

    engine.setSaturation(10000);
    engine.setHue(90);
    const QImage rotated = nextFrame();
    EXPECT_NE(rotated, neutral);
    EXPECT_NEAR(statsOf(rotated).meanLuma, base.meanLuma, 8) << "a hue turn keeps the brightness";
}

TEST_F(EnginePictureTest, ColourValuesSetBeforeTheRenderApplyToIt) {
    engine.setSaturation(0);
    render("clip.mp4");
    ASSERT_TRUE(waitUntil([&] { return statsOf(window.frame().image).meanChroma < 8; }));
}

// While a file prerolls, timers and repaints go on (the wait is an event loop).
TEST_F(EnginePictureTest, TheRenderKeepsTheWindowAlive) {
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(0);
    const quint64 before = window.framesShown();
    engine.renderFile(fixture(QStringLiteral("clip.mkv")));
    EXPECT_GT(ticks, 0) << "the event loop ran during the render";
    EXPECT_GT(window.framesShown(), before) << "the first frame came during the render";
}

TEST_F(EnginePictureTest, ClearingTheGraphClearsThePicture) {
    render("clip.mp4");
    engine.clearGraph();
    EXPECT_FALSE(window.hasFrame());
    render("clip.ogg");
    engine.setActive(false);
    EXPECT_FALSE(window.hasFrame());
}

// HD pictures made small on their way to the area keep their colours: one
// whose stream states no colour standard (the scaler's two sides must not
// read it under two standards), one whose decoder states the range alone
// (the rest is filled in for the converters' fast paths), and a 10-bit one
// (made 8-bit and small in one pass). Each quadrant's centre against its colour; within a few
// levels (MPEG-4 is lossy, 10 bits lose their lowest two), far below the 10 to 40 levels that
// reading it under another standard or range moves them.
TEST_F(EnginePictureTest, AnHdPictureKeepsItsColoursWhenScaledDown) {
    for (const char* clip : {"colours-hd.avi", "colours-hd.mpg", "colours-hd10.mkv"}) {
        SCOPED_TRACE(clip);
        render(clip);
        const QImage picture = window.frame().image;
        ASSERT_EQ(picture.size(), QSize(580, 326)) << "1280x720 fitted into 580x391";
        for (const test::ColourQuadrant& q : test::kColourQuadrants) {
            const QPoint at(q.centre.x() * 580 / 720, q.centre.y() * 326 / 480);
            const QRgb seen = picture.pixel(at);
            const int off = std::max({std::abs(qRed(seen) - qRed(q.colour)),
                                      std::abs(qGreen(seen) - qGreen(q.colour)),
                                      std::abs(qBlue(seen) - qBlue(q.colour))});
            EXPECT_LE(off, 6) << "at " << at.x() << "," << at.y() << " seen #"
                              << QString::number(seen, 16).toStdString() << " expected #"
                              << QString::number(q.colour, 16).toStdString();
        }
        engine.clearGraph();
    }
}

// A phone's video: stored sideways (the colours of colours.mkv at 640x360,
// sideways.mp4), with a tag that says how to turn it upright. The picture,
// its native size, the letter-box and the snapshot are upright, 360x640.
struct UprightCase {
    const char* file;
    int degrees; // clockwise
};

class UprightPictureTest : public EnginePictureTest,
                           public ::testing::WithParamInterface<UprightCase> {};

// Where each of the four stored colours stands once the picture is turned:
// the stored picture's centres of its quadrants, turned as the picture is.
::testing::AssertionResult showsTurned(const QImage& shown, int degrees) {
    const QTransform turn = QTransform().rotate(degrees);
    const QRect stored(0, 0, 640, 360);
    const QRect upright = turn.mapRect(stored);
    for (const test::ColourQuadrant& q : test::kColourQuadrants) {
        // The quadrant centres of 720x480, at 640x360, turned, then at the shown size.
        const QPointF centre(q.centre.x() * 640.0 / 720, q.centre.y() * 360.0 / 480);
        const QPointF turned = turn.map(centre) - upright.topLeft();
        const QPoint at(int(turned.x() * shown.width() / upright.width()),
                        int(turned.y() * shown.height() / upright.height()));
        const QRgb seen = shown.pixel(at);
        const int off = std::max({std::abs(qRed(seen) - qRed(q.colour)),
                                  std::abs(qGreen(seen) - qGreen(q.colour)),
                                  std::abs(qBlue(seen) - qBlue(q.colour))});
        if (off > 12)
            return ::testing::AssertionFailure()
                   << "at " << at.x() << "," << at.y() << " seen #"
                   << QString::number(seen, 16).toStdString() << " for #"
                   << QString::number(q.colour, 16).toStdString();
    }
    return ::testing::AssertionSuccess();
}

TEST_P(UprightPictureTest, APictureFilmedSidewaysIsShownUpright) {
    render(GetParam().file);
    EXPECT_EQ(engine.videoSize(), QSize(360, 640));
    // 360x640 fitted into 580x391: 220x391, in the middle.
    EXPECT_EQ(window.frame().image.size(), QSize(220, 391));
    EXPECT_EQ(window.pictureRect(), QRect(180, 0, 220, 391));
    EXPECT_TRUE(showsTurned(window.frame().image, GetParam().degrees));
    // A resize while it plays keeps it upright, at the new size.
    engine.run();
    window.resize(700, 300);
    ASSERT_TRUE(waitUntil([&] { return window.frame().image.size() == QSize(169, 300); }));
    EXPECT_TRUE(showsTurned(window.frame().image, GetParam().degrees));
}

TEST_P(UprightPictureTest, TheSnapshotIsUpright) {
    engine.setFrameGrabberAttached(true);
    render(GetParam().file);
    EXPECT_EQ(window.frame().image.size(), QSize(220, 391));
    const std::optional<QImage> frame = engine.currentFrame();
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->size(), QSize(360, 640));
    EXPECT_TRUE(showsTurned(*frame, GetParam().degrees));
}

INSTANTIATE_TEST_SUITE_P(Turns, UprightPictureTest,
                         ::testing::Values(UprightCase{"upright-90.mp4", 90},
                                           UprightCase{"upright-270.mp4", 270}),
                         [](const auto& info) { return std::to_string(info.param.degrees); });

// The next file, stored the right way up, is shown as stored.
TEST_F(EnginePictureTest, AFileAfterASidewaysOneIsShownAsStored) {
    render("upright-90.mp4");
    render("sideways.mp4");
    EXPECT_EQ(engine.videoSize(), QSize(640, 360));
    EXPECT_EQ(window.frame().image.size(), QSize(580, 326));
    EXPECT_TRUE(showsTurned(window.frame().image, 0));
}

// The frame grabber of snap mode.

TEST_F(EnginePictureTest, TheGrabberKeepsTheFrameAtItsOwnSizeWhileTheAreaShowsItSmaller) {
    engine.setFrameGrabberAttached(true);
    ASSERT_TRUE(engine.isFrameGrabberAttached());
    render("colours.mkv");
    EXPECT_EQ(window.frame().image.size(), QSize(580, 387)) << "scaled to the area";
    const std::optional<QImage> frame = engine.currentFrame();
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->size(), QSize(720, 480));
    EXPECT_EQ(frame->format(), QImage::Format_RGB32);
    EXPECT_TRUE(test::hasTheQuadrantColours(*frame));
}

TEST_F(EnginePictureTest, TheKeptFrameIsTheOneOnScreenAfterPlayingAndASeek) {
    // The ball moves from frame to frame; 320x240 is shown unscaled, so the
    // picture on screen and the kept frame are the same pixels.
    engine.setFrameGrabberAttached(true);
    render("clip.mkv");
    engine.run();
    const quint64 shown = window.framesShown();
    ASSERT_TRUE(waitUntil([&] { return window.framesShown() > shown + 5; }));
    QSignalSpy paused(&engine, &MediaEngine::graphPaused);
    engine.pause();
    ASSERT_TRUE(waitForSignal(paused));
    // Playbin's queue in front of the grabber is full by now; the kept frame
    // must still be the one shown, not one waiting behind it.
    ASSERT_TRUE(waitUntil([&] { return engine.currentFrame() == window.frame().image; }));
    EXPECT_EQ(engine.currentFrame()->size(), QSize(320, 240));

    const qint64 target = engine.duration() / 2;
    engine.setPositions(target, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return std::abs(window.frameTimestamp() - target) < 400'000; }));
    EXPECT_EQ(engine.currentFrame(), window.frame().image);
}

TEST_F(EnginePictureTest, WithoutTheGrabberThereIsNoFrame) {
    render("colours.mkv");
    EXPECT_FALSE(engine.isFrameGrabberAttached());
    EXPECT_FALSE(engine.currentFrame().has_value());
}

TEST_F(EnginePictureTest, AnAudioFileGivesNoFrame) {
    engine.setFrameGrabberAttached(true);
    engine.renderFile(fixture("tone.wav"));
    EXPECT_TRUE(engine.isFrameGrabberAttached());
    EXPECT_FALSE(engine.currentFrame().has_value());
}

TEST_F(EnginePictureTest, NoFrameBeforeTheFirstOneOfTheFile) {
    engine.setFrameGrabberAttached(true);
    EXPECT_FALSE(engine.currentFrame().has_value());
    render("colours.mkv");
    ASSERT_TRUE(engine.currentFrame().has_value());
    engine.clearGraph();
    EXPECT_TRUE(engine.isFrameGrabberAttached()) << "clearing keeps the grabber";
    EXPECT_FALSE(engine.currentFrame().has_value()) << "but not the last file's frame";
}

TEST_F(EnginePictureTest, TheGrabberEndsWithTheGraphAndNeedsAnActiveNormalGraph) {
    engine.setFrameGrabberAttached(true);
    engine.setActive(false);
    EXPECT_FALSE(engine.isFrameGrabberAttached());
    engine.setFrameGrabberAttached(true);
    EXPECT_FALSE(engine.isFrameGrabberAttached()) << "refused while inactive";
    engine.setActive(true);
    EXPECT_FALSE(engine.isFrameGrabberAttached()) << "a new graph starts without it";
}

TEST_F(EnginePictureTest, DetachedAgainTheVideoPlaysWithoutIt) {
    engine.setFrameGrabberAttached(true);
    engine.setFrameGrabberAttached(false);
    EXPECT_FALSE(engine.isFrameGrabberAttached());
    render("colours.mkv");
    EXPECT_FALSE(engine.currentFrame().has_value());
    EXPECT_EQ(window.frame().image.size(), QSize(580, 387));
}

TEST(EngineGrabberWithoutWindowTest, TheGrabberWorksWithoutAVideoWindow) {
    MediaEngine engine;
    engine.setActive(true);
    engine.setFrameGrabberAttached(true);
    engine.renderFile(fixture("colours.mkv"));
    const std::optional<QImage> frame = engine.currentFrame();
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->size(), QSize(720, 480));
    EXPECT_TRUE(test::hasTheQuadrantColours(*frame));
}

} // namespace
} // namespace namido::media
