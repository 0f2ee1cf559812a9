// A hardware decoder that fails gives way, once and silently, to the software
// decoders, where the medium stood. The failing decoders are test-only
// elements ranked above libavcodec's (FailingDecoder.h).
#include "EngineWaits.h"
#include "FailingDecoder.h"
#include "fixtures.h"
#include "media/output/VideoWindow.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

namespace namido::media {
namespace {

using test::fixture;
using test::waitUntil;

constexpr qint64 kSecond = 10'000'000;
constexpr const char* kSoftwareH264 = "libav H.264 / AVC / MPEG-4 AVC / MPEG-4 part 10 decoder";

// Mean of max(r,g,b) - min(r,g,b): the fixture's colour bars against the
// failing decoders' grey.
double meanChroma(const QImage& image) {
    double sum = 0;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            const QRgb p = image.pixel(x, y);
            sum +=
                std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)});
        }
    }
    return sum / ((image.height() + 3) / 4 * ((image.width() + 3) / 4));
}

class HardwareFallbackTest : public ::testing::Test {
protected:
    VideoWindow window;
    MediaEngine engine;

    void SetUp() override {
        // Before the graph is made: playbin lists the decoders once.
        test::enableFailingHardwareDecoder(true);
        window.resize(320, 240);
        window.show();
        engine.setVideoWindow(&window);
        engine.setActive(true);
    }
    void TearDown() override {
        engine.setActive(false);
        test::enableFailingHardwareDecoder(false);
        test::enableFailingSoftwareDecoder(false);
        test::setFramesBeforeFailure(0);
    }

    bool colourShown() const { return window.hasFrame() && meanChroma(window.frame().image) > 30; }
};

TEST_F(HardwareFallbackTest, AFailureAtTheFirstFrameOpensTheFileWithSoftwareDecoders) {
    test::setFramesBeforeFailure(0);
    QSignalSpy errors(&engine, &MediaEngine::playbackError);
    engine.renderFile(fixture("clip.mp4"));
    EXPECT_TRUE(colourShown()) << "the software decoder's picture";
    const QStringList names = engine.filterNames();
    EXPECT_TRUE(names.contains(QString::fromUtf8(kSoftwareH264))) << names.join(", ").toStdString();
    EXPECT_FALSE(names.contains(QString::fromUtf8(test::kFailingHardwareDecoderName)));
    EXPECT_EQ(engine.state(), GraphState::Stopped);
    engine.run();
    EXPECT_TRUE(waitUntil([&] { return engine.currentPosition() > kSecond; }));
    EXPECT_EQ(errors.count(), 0);
}

TEST_F(HardwareFallbackTest, AFailureWhilePlayingGoesOnWhereThePictureStood) {
    // 30 frames at 25 per second: the decoder fails 1.2 s in.
    test::setFramesBeforeFailure(30);
    QSignalSpy errors(&engine, &MediaEngine::playbackError);
    engine.renderFile(fixture("clip.mp4"));
    EXPECT_FALSE(colourShown()) << "the hardware decoder's grey";
    engine.run();
    ASSERT_TRUE(waitUntil([&] { return colourShown(); })) << errors.count() << " errors";
    const qint64 resumedAt = window.frameTimestamp();
    EXPECT_GT(resumedAt, kSecond / 2) << "not from the start again";
    EXPECT_LT(resumedAt, kSecond * 3 / 2);
    EXPECT_EQ(engine.state(), GraphState::Playing);
    EXPECT_TRUE(waitUntil([&] { return window.frameTimestamp() > 2 * kSecond; })) << "playing on";
    EXPECT_TRUE(engine.filterNames().contains(QString::fromUtf8(kSoftwareH264)));
    EXPECT_EQ(errors.count(), 0);
}

TEST_F(HardwareFallbackTest, ASoftwareDecoderFailingTooIsReportedOnce) {
    test::enableFailingSoftwareDecoder(true);
    engine.setActive(false); // a graph that lists the software one too
    engine.setActive(true);
    test::setFramesBeforeFailure(0);
    try {
        engine.renderFile(fixture("clip.mp4"));
        FAIL() << "the render succeeded";
    } catch (const EngineError& error) {
        EXPECT_EQ(error.code(), 0x8E040007u) << error.what();
    }
    // The next file is free to try the hardware decoder again.
    test::setFramesBeforeFailure(1000);
    engine.renderFile(fixture("clip.mp4"));
    EXPECT_TRUE(
        engine.filterNames().contains(QString::fromUtf8(test::kFailingHardwareDecoderName)));
}

// The decoder's failure stops the stream, and the demuxer then reports the
// stream's end as an internal data stream error: one failure, told once.
TEST_F(HardwareFallbackTest, ASoftwareDecoderFailingWhilePlayingIsReportedOnce) {
    test::enableFailingSoftwareDecoder(true);
    engine.setActive(false); // a graph that lists the software one too
    engine.setActive(true);
    test::setFramesBeforeFailure(30);
    QSignalSpy errors(&engine, &MediaEngine::playbackError);
    engine.renderFile(fixture("clip.mp4"));
    engine.run();
    ASSERT_TRUE(waitUntil([&] { return !errors.isEmpty(); }));
    QTest::qWait(500);
    ASSERT_EQ(errors.count(), 1) << errors.last().first().toString().toStdString();
    EXPECT_TRUE(errors.first().first().toString().endsWith(QStringLiteral("($8E040007).")))
        << errors.first().first().toString().toStdString();

    // The next file's failure is its own, told again.
    engine.renderFile(fixture("clip.mp4"));
    engine.run();
    ASSERT_TRUE(waitUntil([&] { return errors.count() == 2; }));
    QTest::qWait(500);
    EXPECT_EQ(errors.count(), 2) << errors.last().first().toString().toStdString();
}

} // namespace
} // namespace namido::media
