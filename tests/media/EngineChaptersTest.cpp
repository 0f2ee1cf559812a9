// Chapters of files, from their table of contents, on real fixtures.
#include "EngineWaits.h"
#include "fixtures.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace namido::media {
namespace {

using test::fixture;
using test::waitUntil;

// Positions and chapter starts count in units of 100 ns, so the chapter at 5 s is expected at
// 50,000,000.
constexpr qint64 kUnitsPerSecond = 10'000'000;

class EngineChaptersTest : public ::testing::Test {
protected:
    MediaEngine engine;
    void SetUp() override {
        engine.setVideoWindow(nullptr);
        engine.setActive(true);
    }
};

TEST_F(EngineChaptersTest, AMatroskaFileGivesItsChaptersInOrderWithTheirNames) {
    QSignalSpy changed(&engine, &MediaEngine::chaptersChanged);
    ASSERT_NO_THROW(engine.renderFile(fixture("chapters.mkv")));
    // The list may still be empty when the render returns, so it is waited for, not read at once.
    ASSERT_TRUE(waitUntil([&] { return !engine.chapters().isEmpty(); }));
    // The list compares element by element, so order, names and starts must all match; a chapter
    // without a name has an empty one.
    const QList<Chapter> expected{{QString::fromUtf8("はじまり"), 0},
                                  {QStringLiteral("Middle"), 2 * kUnitsPerSecond},
                                  {QString(), 5 * kUnitsPerSecond}};
    EXPECT_EQ(engine.chapters(), expected);
    // Every sink posts the table: told once all the same.
    engine.run();
    // Half a second of play leaves time for a repeated signal to arrive before the count is taken.
    ASSERT_TRUE(waitUntil([&] { return engine.currentPosition() > kUnitsPerSecond / 2; }));
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(EngineChaptersTest, AFileWithoutATableHasNoneAndANewRenderForgetsTheLast) {
    ASSERT_NO_THROW(engine.renderFile(fixture("chapters.mkv")));
    // Chapters must be there first, or finding none after the next render would not show that they
    // were forgotten.
    ASSERT_TRUE(waitUntil([&] { return !engine.chapters().isEmpty(); }));
    for (const char* name : {"clip.mkv", "clip.mp4", "clip.ogg"}) {
        SCOPED_TRACE(name);
        ASSERT_NO_THROW(engine.renderFile(fixture(QString::fromLatin1(name))));
        // The table comes before the first picture, if there is one.
        engine.run();
        ASSERT_TRUE(waitUntil([&] { return engine.currentPosition() > kUnitsPerSecond / 2; }));
        EXPECT_TRUE(engine.chapters().isEmpty());
    }
    engine.clearGraph();
    EXPECT_TRUE(engine.chapters().isEmpty());
}

} // namespace
} // namespace namido::media
