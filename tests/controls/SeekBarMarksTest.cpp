// The seek bar's marks as drawn: chapter ticks at their times, the repeated
// part shaded between its ends, and the chapter's name for screen readers.

#include "controls/SeekBar.h"
#include "controls/SeekBarAccessible.h"

#include <QAccessible>
#include <QImage>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <gtest/gtest.h>

namespace namido {
namespace {

// A bar of a medium of eight seconds (16 steps of half a second).
class SeekBarMarksTest : public ::testing::Test {
protected:
    // The order matters: plain is taken once the window is exposed and before a test sets marks,
    // so that later differences from it come from the marks. The position stays at 0 of 16 steps,
    // which keeps the thumb at the left end.
    void SetUp() override {
        bar.resize(400, 21);
        bar.setEnabled(true);
        bar.followPosition(16, 0);
        bar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
        plain = Picture();
    }
    QImage Picture() { return bar.grab().toImage(); }
    // The columns where the picture differs from the unmarked bar.
    QList<int> ChangedColumns(const QImage& picture) const {
        QList<int> columns;
        for (int x = 0; x < picture.width(); ++x) {
            for (int y = 0; y < picture.height(); ++y) {
                // One differing pixel is enough for a column, so each column is listed once, in
                // rising order. The tests rely on that order when they read first() and last() as
                // the two ends.
                if (picture.pixel(x, y) != plain.pixel(x, y)) {
                    columns.append(x);
                    break;
                }
            }
        }
        return columns;
    }
    // Where the thumb's centre stands at that time.
    double XOf(double seconds) {
        QStyleOptionSlider option;
        option.initFrom(&bar);
        option.orientation = Qt::Horizontal;
        option.minimum = bar.minimum();
        option.maximum = bar.maximum();
        option.sliderPosition = bar.value();
        const QRect groove =
            bar.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, &bar);
        const QRect handle =
            bar.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &bar);
        // The thumb's centre starts half a handle into the groove and travels the groove's width
        // less one handle. With a groove of 400 at 0 and a handle of 20, second 2 of 8 is at 10 +
        // 380 * 2 / 8 = 105.
        return groove.x() + handle.width() / 2.0 + (groove.width() - handle.width()) * seconds / 8;
    }
    // An empty list passes, so a test that needs something drawn must check for that separately.
    static bool AllNear(const QList<int>& columns, const QList<double>& places) {
        for (const int x : columns) {
            if (std::none_of(places.begin(), places.end(),
                             [x](double place) { return std::abs(x - place) <= 1.5; }))
                return false;
        }
        return true;
    }

    SeekBar bar;
    QImage plain;
};

TEST_F(SeekBarMarksTest, ChapterStartsAreTickedAtTheirTimesAndNowhereElse) {
    // The chapters are given out of time order, so the bar must not depend on a sorted list.
    bar.setChapterMarks({{5, "Middle"}, {2, "Start"}});
    const QList<int> changed = ChangedColumns(Picture());
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_TRUE(AllNear(changed, {XOf(2), XOf(5)})) << changed.size();
    // AllNear only shows that nothing changed elsewhere, and one tick alone would satisfy it.
    // These two checks show that both ticks are there.
    EXPECT_TRUE(std::any_of(changed.begin(), changed.end(),
                            [&](int x) { return std::abs(x - XOf(2)) <= 1.5; }));
    EXPECT_TRUE(std::any_of(changed.begin(), changed.end(),
                            [&](int x) { return std::abs(x - XOf(5)) <= 1.5; }));

    // Without a length (nothing open) there is nowhere to put them.
    bar.followPosition(0, 0);
    // The chapter marks are still set here. If the picture stays the same once they are removed,
    // they drew nothing while the length was zero.
    const QImage empty = Picture();
    bar.setChapterMarks({});
    EXPECT_EQ(Picture(), empty);
}

TEST_F(SeekBarMarksTest, TheRepeatedPartIsShadedBetweenItsEnds) {
    bar.setRepeatMarks(2.0, std::nullopt);
    // With only a start set, nothing may be shaded yet, just the place of the start marked.
    EXPECT_TRUE(AllNear(ChangedColumns(Picture()), {XOf(2)}));
    bar.setRepeatMarks(2.0, 5.0);
    const QList<int> changed = ChangedColumns(Picture());
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_GE(changed.first(), XOf(2) - 1.5);
    EXPECT_LE(changed.last(), XOf(5) + 1.5);
    // The two bounds above would also hold for two thin lines at the ends. Requiring nine tenths
    // of the columns to differ shows that the space between is filled.
    EXPECT_GT(changed.size(), (XOf(5) - XOf(2)) * 0.9) << "the whole part";
    bar.setRepeatMarks(std::nullopt, std::nullopt);
    // Clearing both ends must bring back the unmarked bar pixel for pixel.
    EXPECT_EQ(Picture(), plain);
}

TEST(SeekBarChapters, AScreenReaderHearsTheChapterTheThumbIsIn) {
    // Must come before the query below, since Qt asks the installed factories when it first makes
    // a widget's interface.
    QAccessible::installFactory(SeekBarAccessibleFactory);
    SeekBar bar;
    bar.setEnabled(true);
    bar.setChapterMarks({{0, "Start"}, {2, "Middle"}});
    QAccessibleInterface* seen = QAccessible::queryAccessibleInterface(&bar);
    ASSERT_TRUE(seen);
    // The time is rounded down to whole seconds, so half a second still reads 0:00:00.
    bar.followPosition(16, 1); // 0.5 s
    EXPECT_EQ(seen->text(QAccessible::Description), "0:00:00 / 0:00:08 Start");
    bar.followPosition(16, 6); // 3 s
    EXPECT_EQ(seen->text(QAccessible::Description), "0:00:03 / 0:00:08 Middle");
    // A chapter includes its own start: 1.99 is still in the first, 2.0 already in the second.
    EXPECT_EQ(bar.chapterAt(1.99), "Start");
    EXPECT_EQ(bar.chapterAt(2.0), "Middle");
    bar.setChapterMarks({{2, "Middle"}});
    EXPECT_EQ(bar.chapterAt(1.0), QString()) << "before the first chapter";
}

} // namespace
} // namespace namido
