// The frame grabber of snap mode on real files: it keeps the frame on screen
// at the video's own size, with the file's colours, and nothing without it,
// without video or before the first frame.
#include "EngineWaits.h"
#include "fixtures.h"
#include "media/VideoWindow.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>

namespace namido::media {
namespace {

using test::fixture;
using test::waitForSignal;
using test::waitUntil;

// colours.mkv: four quadrants of 360x240 at 720x480.
struct Quadrant {
    // In pixels of the full 720x480 frame, so only an image of that size may be checked; in a
    // scaled one these points would hit other places or fall outside.
    QPoint centre;
    QRgb colour;
};
// Each centre is half a quadrant in from its corner: 360 / 2 = 180 and 360 + 180 = 540 across, 120
// and 360 down. Sampling there keeps clear of the edges, where neighbouring colours blend.
constexpr Quadrant kQuadrants[] = {
    {{180, 120}, qRgb(200, 40, 10)},
    {{540, 120}, qRgb(20, 180, 60)},
    {{180, 360}, qRgb(30, 50, 220)},
    {{540, 360}, qRgb(240, 240, 240)},
};

::testing::AssertionResult HasTheQuadrantColours(const QImage& image) {
    for (const Quadrant& q : kQuadrants) {
        const QRgb seen = image.pixel(q.centre);
        // Each channel may be off by 3, so a red of 200 passes from 197 to 203. Alpha has no
        // tolerance: a pixel that is not fully opaque fails.
        if (std::abs(qRed(seen) - qRed(q.colour)) > 3 ||
            std::abs(qGreen(seen) - qGreen(q.colour)) > 3 ||
            std::abs(qBlue(seen) - qBlue(q.colour)) > 3 || qAlpha(seen) != 255)
            return ::testing::AssertionFailure()
                   << "at " << q.centre.x() << "," << q.centre.y() << " seen "
                   << QString::number(seen, 16).toStdString();
    }
    return ::testing::AssertionSuccess();
}

// Gives each test a shown window and an active engine joined to it, with no file rendered and no
// grabber attached. Members are destroyed in reverse order, so the engine goes before the window
// whose address it was given.
class EngineGrabberTest : public ::testing::Test {
protected:
    VideoWindow window;
    MediaEngine engine;

    void SetUp() override {
        window.resize(580, 391);
        window.show();
        engine.setVideoWindow(&window);
        engine.setActive(true);
    }

    // Waits for the first picture, which works because each test here calls it once, on a window
    // that has shown nothing. A failed ASSERT leaves only this helper; the calling test goes on.
    void render(const char* name) {
        engine.renderFile(fixture(QString::fromUtf8(name)));
        ASSERT_TRUE(waitUntil([&] { return window.hasFrame(); }));
    }
};

TEST_F(EngineGrabberTest, TheGrabberKeepsTheFrameAtItsOwnSizeWhileTheAreaShowsItSmaller) {
    engine.setFrameGrabberAttached(true);
    ASSERT_TRUE(engine.isFrameGrabberAttached());
    render("colours.mkv");
    // The width limits the fit into 580x391: 480 * 580 / 720 = 386.7, rounded to 387.
    EXPECT_EQ(window.frame().image.size(), QSize(580, 387)) << "scaled to the area";
    const std::optional<QImage> frame = engine.currentFrame();
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->size(), QSize(720, 480));
    EXPECT_EQ(frame->format(), QImage::Format_RGB32);
    EXPECT_TRUE(HasTheQuadrantColours(*frame));
}

TEST_F(EngineGrabberTest, TheKeptFrameIsTheOneOnScreenAfterPlayingAndASeek) {
    // The ball moves from frame to frame; 320x240 is shown unscaled, so the
    // picture on screen and the kept frame are the same pixels.
    engine.setFrameGrabberAttached(true);
    render("clip.mkv");
    engine.run();
    const quint64 shown = window.framesShown();
    ASSERT_TRUE(waitUntil([&] { return window.framesShown() > shown + 5; }));
    // The spy has to exist before the pause is asked for, or a signal sent at once would be
    // missed.
    QSignalSpy paused(&engine, &MediaEngine::graphPaused);
    engine.pause();
    ASSERT_TRUE(waitForSignal(paused));
    // Playbin's queue in front of the grabber is full by now; the kept frame
    // must still be the one shown, not one waiting behind it.
    ASSERT_TRUE(waitUntil([&] { return engine.currentFrame() == window.frame().image; }));
    // The wait above makes this dereference valid: an empty optional does not equal an image.
    EXPECT_EQ(engine.currentFrame()->size(), QSize(320, 240));

    const qint64 target = engine.duration() / 2;
    engine.setPositions(target, std::nullopt);
    // Within 400'000 units of 100 ns, which is 40 ms, on either side of the target.
    ASSERT_TRUE(waitUntil([&] { return std::abs(window.frameTimestamp() - target) < 400'000; }));
    // Compared without another wait: once the window shows the sought frame, the grabber must
    // already hold it.
    EXPECT_EQ(engine.currentFrame(), window.frame().image);
}

TEST_F(EngineGrabberTest, WithoutTheGrabberThereIsNoFrame) {
    render("colours.mkv");
    EXPECT_FALSE(engine.isFrameGrabberAttached());
    EXPECT_FALSE(engine.currentFrame().has_value());
}

TEST_F(EngineGrabberTest, AnAudioFileGivesNoFrame) {
    engine.setFrameGrabberAttached(true);
    // Not through render(), whose wait for a picture would time out on a file without video.
    engine.renderFile(fixture("tone.wav"));
    EXPECT_TRUE(engine.isFrameGrabberAttached());
    EXPECT_FALSE(engine.currentFrame().has_value());
}

TEST_F(EngineGrabberTest, NoFrameBeforeTheFirstOneOfTheFile) {
    engine.setFrameGrabberAttached(true);
    EXPECT_FALSE(engine.currentFrame().has_value());
    render("colours.mkv");
    ASSERT_TRUE(engine.currentFrame().has_value());
    engine.clearGraph();
    EXPECT_TRUE(engine.isFrameGrabberAttached()) << "clearing keeps the grabber";
    EXPECT_FALSE(engine.currentFrame().has_value()) << "but not the last file's frame";
}

TEST_F(EngineGrabberTest, TheGrabberEndsWithTheGraphAndNeedsAnActiveNormalGraph) {
    engine.setFrameGrabberAttached(true);
    engine.setActive(false);
    EXPECT_FALSE(engine.isFrameGrabberAttached());
    engine.setFrameGrabberAttached(true);
    EXPECT_FALSE(engine.isFrameGrabberAttached()) << "refused while inactive";
    engine.setActive(true);
    EXPECT_FALSE(engine.isFrameGrabberAttached()) << "a new graph starts without it";
}

TEST_F(EngineGrabberTest, DetachedAgainTheVideoPlaysWithoutIt) {
    engine.setFrameGrabberAttached(true);
    engine.setFrameGrabberAttached(false);
    EXPECT_FALSE(engine.isFrameGrabberAttached());
    render("colours.mkv");
    EXPECT_FALSE(engine.currentFrame().has_value());
    // The picture still reaches the window, scaled as it is with the grabber attached.
    EXPECT_EQ(window.frame().image.size(), QSize(580, 387));
}

// Stands outside the fixture, whose SetUp would give the engine a window. With no window to wait
// on, the frame is read directly after renderFile, so it must be kept by the time that call
// returns.
TEST(EngineGrabberWithoutWindowTest, TheGrabberWorksWithoutAVideoWindow) {
    MediaEngine engine;
    engine.setActive(true);
    engine.setFrameGrabberAttached(true);
    engine.renderFile(fixture("colours.mkv"));
    const std::optional<QImage> frame = engine.currentFrame();
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->size(), QSize(720, 480));
    EXPECT_TRUE(HasTheQuadrantColours(*frame));
}

} // namespace
} // namespace namido::media
