// A file prerolled before the engine is activated (the program's window is
// being made meanwhile): the render of that file takes the early preroll and
// behaves as any render; anything else discards it.
#include "EngineWaits.h"
#include "colours.h"
#include "fixtures.h"
#include "media/gst/Elements.h"
#include "media/output/VideoWindow.h"
#include "media/pipeline/GraphBuilder.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace namido::media {
namespace {

using test::fixture;
using test::waitUntil;

class EarlyPrerollTest : public ::testing::Test {
protected:
    VideoWindow window;
    MediaEngine engine;

    void SetUp() override {
        window.resize(580, 391);
        engine.setVideoWindow(&window);
    }
};

TEST_F(EarlyPrerollTest, TheRenderOfThePreparedFileTakesItsPreroll) {
    QSignalSpy sizes(&engine, &MediaEngine::videoSizeChanged);
    QSignalSpy settled(&engine, &MediaEngine::positionSettled);
    engine.prepareFile(fixture("clip.mp4"), false);
    EXPECT_FALSE(engine.isActive());
    // The first picture comes before the window opens the file...
    ASSERT_TRUE(waitUntil([&] { return window.hasFrame(); }));
    // ...but nothing is reported before the render asks for it.
    EXPECT_EQ(sizes.count(), 0);
    EXPECT_EQ(settled.count(), 0);
    engine.setActive(true);
    engine.renderFile(fixture("clip.mp4"));
    EXPECT_EQ(engine.state(), GraphState::Stopped);
    EXPECT_EQ(engine.videoSize(), QSize(320, 240));
    ASSERT_EQ(sizes.count(), 1);
    EXPECT_GT(engine.duration(), 0);
    EXPECT_TRUE(window.hasFrame());
    engine.run();
    EXPECT_TRUE(waitUntil([&] { return engine.currentPosition() > 5'000'000; }));
}

// random.avi fails on the bus; truncated.mp4 in a demuxer whose error
// decodebin drops (caught apart from the bus).
// The window takes its size after the early preroll: the paused picture
// follows it.
TEST_F(EarlyPrerollTest, ThePictureFollowsTheSizeTheWindowTookMeanwhile) {
    window.resize(100, 100);
    engine.prepareFile(fixture("clip.mpg"), false);
    ASSERT_TRUE(waitUntil([&] { return window.hasFrame(); }));
    EXPECT_EQ(window.frame().image.size().width(), 100);
    window.resize(160, 200);
    engine.setActive(true);
    engine.renderFile(fixture("clip.mpg"));
    EXPECT_TRUE(waitUntil([&] { return window.frame().image.size() == QSize(160, 131); }))
        << "352x288 fitted into 160x200";
}

TEST_F(EarlyPrerollTest, AFileThatCannotPlayFailsAsItWouldWithoutIt) {
    for (const char* name : {"random.avi", "truncated.mp4"}) {
        SCOPED_TRACE(name);
        quint32 plain = 0;
        engine.setActive(true);
        try {
            engine.renderFile(fixture(name));
        } catch (const EngineError& error) {
            plain = error.code();
        }
        engine.setActive(false);
        ASSERT_NE(plain, 0u);
        engine.prepareFile(fixture(name), false);
        engine.setActive(true);
        try {
            engine.renderFile(fixture(name));
            ADD_FAILURE() << "the render succeeded";
        } catch (const EngineError& error) {
            EXPECT_EQ(error.code(), plain) << error.what();
        }
        engine.renderFile(fixture("clip.mkv"));
        EXPECT_EQ(engine.state(), GraphState::Stopped) << "the next file plays";
        engine.setActive(false);
    }
}

TEST_F(EarlyPrerollTest, AnotherFileIsRenderedAfresh) {
    engine.prepareFile(fixture("clip.mp4"), false);
    engine.setActive(true);
    engine.renderFile(fixture("colours.mkv"));
    EXPECT_EQ(engine.videoSize(), QSize(720, 480));
    EXPECT_TRUE(waitUntil([&] { return window.frame().image.size() == QSize(580, 387); }));
}

// What the render of another file looks for in the emptied graph: a stream
// that playsink's synchronizer kept with the graph down in NULL, as one left
// by a reconfiguration while the early preroll was torn down.
TEST(StaleStreamsTest, AStreamTheSynchronizerKeepsInNullIsFound) {
    gst_init(nullptr, nullptr);
    const ElementPtr playbin = makeElement("playbin", nullptr);
    EXPECT_FALSE(holdsStaleStreams(playbin.get()));
    GstIterator* it =
        gst_bin_iterate_all_by_element_factory_name(GST_BIN(playbin.get()), "streamsynchronizer");
    GValue item = G_VALUE_INIT;
    ASSERT_EQ(gst_iterator_next(it, &item), GST_ITERATOR_OK);
    auto* synchronizer = GST_ELEMENT(g_value_get_object(&item));
    GstPad* stream = gst_element_request_pad_simple(synchronizer, "sink_%u");
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(holdsStaleStreams(playbin.get()));
    gst_element_release_request_pad(synchronizer, stream);
    gst_object_unref(stream);
    EXPECT_FALSE(holdsStaleStreams(playbin.get()));
    g_value_unset(&item);
    gst_iterator_free(it);
}

TEST_F(EarlyPrerollTest, ThePreparedGraphKeepsTheFrameGrabberAskedFor) {
    engine.prepareFile(fixture("colours.mkv"), true);
    engine.setActive(true);
    EXPECT_TRUE(engine.isFrameGrabberAttached());
    engine.renderFile(fixture("colours.mkv"));
    const std::optional<QImage> frame = engine.currentFrame();
    ASSERT_TRUE(frame.has_value());
    EXPECT_TRUE(test::hasTheQuadrantColours(*frame));
}

TEST(EarlyPrerollWithoutRenderTest, AnEngineEndingWithAnUntakenPrerollEndsCleanly) {
    VideoWindow window;
    {
        MediaEngine engine;
        engine.setVideoWindow(&window);
        engine.prepareFile(fixture("clip.mkv"), false);
        ASSERT_TRUE(waitUntil([&] { return window.hasFrame(); }));
    }
    MediaEngine engine;
    engine.prepareFile(fixture("clip.mkv"), false);
    engine.setMode(GraphMode::Dvd); // discards it
    engine.setMode(GraphMode::Normal);
    engine.setActive(true);
    EXPECT_FALSE(engine.isFrameGrabberAttached());
    engine.renderFile(fixture("clip.mkv"));
    EXPECT_EQ(engine.state(), GraphState::Stopped);
}

} // namespace
} // namespace namido::media
