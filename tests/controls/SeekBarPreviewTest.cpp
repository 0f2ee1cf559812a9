// The seek bar telling where the pointer rests, and the preview shown over
// it, in a shown window on the offscreen platform.
#include "controls/SeekBarPreview.h"
#include "controls/SeekBar.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace namido {
namespace {

// In milliseconds, for QSignalSpy::wait. It is only an upper limit, as wait returns once the
// signal arrives.
constexpr int kBound = 20000;
constexpr qint64 kStop = 600'000'000; // a minute, in 100-ns units

// The panel round the bar: counts the moves that reach it past the bar, as
// the main window, which tracks the pointer, would get them.
class Panel : public QWidget {
public:
    int moves = 0;

protected:
    // Qt hands a mouse event that a child ignores on to its parent, so this count rises when the
    // bar lets a move through.
    void mouseMoveEvent(QMouseEvent*) override { ++moves; }
};

class BarInWindow {
public:
    Panel panel;
    // Owned by the panel as its Qt child, so it is not deleted here.
    SeekBar* bar;
    std::vector<qint64> seeks;

    BarInWindow() : bar(new SeekBar(&panel)) {
        // Without tracking, a widget gets moves only while a button is held, and the count would
        // stay at 0 whatever the bar did.
        panel.setMouseTracking(true);
        panel.resize(400, 60);
        bar->setGeometry(10, 30, 380, 20);
        // The bar is told of a medium one minute long, and its seeks are recorded instead of
        // carried out.
        bar->setSource(
            {nullptr, [] { return kStop; }, [this](qint64 t) { seeks.push_back(t); }, nullptr});
        bar->setEnabled(true);
        // 120 steps over the minute make each step half a second.
        bar->followPosition(120, 0);
        panel.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&panel));
        // Puts the pointer on the panel above the bar, so that a test's first move onto the bar
        // really enters it.
        QTest::mouseMove(&panel, QPoint(200, 5));
    }
    // Where a click at x on the bar seeks to.
    qint64 clickTarget(int x) {
        // Gives the last seek recorded after the click, or -1 when there has been none.
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(x, 10));
        return seeks.empty() ? -1 : seeks.back();
    }
};

TEST(SeekBarPointerTest, ARestTellsWhereAClickThereWouldSeek) {
    // The bar is 380 wide, so 3 and 377 try the places close to its ends.
    for (const int x : {3, 100, 190, 377}) {
        SCOPED_TRACE(x);
        BarInWindow window;
        QSignalSpy rests(window.bar, &SeekBar::OnPointerRest);
        // The constructor's own move over the panel may have been counted, so the count starts
        // again here.
        window.panel.moves = 0;
        QTest::mouseMove(window.bar, QPoint(x, 10));
        ASSERT_TRUE(rests.wait(kBound));
        EXPECT_EQ(rests.first().at(1).toInt(), x);
        // The signal carries the time first and x second. The click comes after the rest has been
        // recorded, so it can't influence the time it is compared with.
        EXPECT_EQ(rests.first().at(0).toLongLong(), window.clickTarget(x));
        EXPECT_EQ(window.panel.moves, 0) << "moves without a button stay with the bar";
    }
}

TEST(SeekBarPointerTest, WhileTheThumbIsDraggedARestTellsTheThumbsPlace) {
    BarInWindow window;
    QSignalSpy rests(window.bar, &SeekBar::OnPointerRest);
    QTest::mousePress(window.bar, Qt::LeftButton, Qt::NoModifier, QPoint(100, 10));
    const int thumb = window.bar->value();
    QTest::mouseMove(window.bar, QPoint(102, 10));
    ASSERT_TRUE(rests.wait(kBound));
    // The expected time comes from the thumb's step, not from the pointer's x, because a drag
    // moves in whole steps.
    EXPECT_EQ(rests.last().at(0).toLongLong(),
              SeekBar::SeekTarget(kStop, window.bar->value(), 120));
    // One step is about 380 / 120 = 3.2 pixels, so a drag of 2 pixels can move the thumb by one
    // step at most.
    EXPECT_NEAR(window.bar->value(), thumb, 1);
    QTest::mouseRelease(window.bar, Qt::LeftButton, Qt::NoModifier, QPoint(102, 10));
}

TEST(SeekBarPointerTest, LeavingOrClosingTheMediumEndsTheRest) {
    const struct {
        const char* name;
        std::function<void(BarInWindow&)> end;
    } ways[] = {
        {"the pointer leaves", [](BarInWindow& w) { QTest::mouseMove(&w.panel, QPoint(200, 5)); }},
        {"the bar is disabled", [](BarInWindow& w) { w.bar->setEnabled(false); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // A new window for each way, so that the first one's leave can't be counted for the
        // second.
        BarInWindow window;
        QSignalSpy rests(window.bar, &SeekBar::OnPointerRest);
        QSignalSpy leaves(window.bar, &SeekBar::OnPointerLeave);
        QTest::mouseMove(window.bar, QPoint(150, 10));
        // The rest must have been told first, since it is the end of a rest that is tested. After
        // it, exactly one leave is expected.
        ASSERT_TRUE(rests.wait(kBound));
        way.end(window);
        EXPECT_EQ(leaves.count(), 1);
    }
}

TEST(SeekBarPreviewTest, SitsAboveThePointCentredAndWithinTheWindow) {
    const QSize size(164, 110);
    const struct {
        int x;
        // The left edge is x less half the width, kept within the window. 300 - 82 = 218 fits, 40
        // - 82 is negative and becomes 0, and 570 - 82 = 488 is held at 580 - 164 = 416. The top
        // is 400 - 110 = 290.
        int left;
    } cases[] = {{300, 218}, {40, 0}, {570, 580 - 164}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(SeekBarPreview::Place(size, QPoint(c.x, 400), 580),
                  QRect(QPoint(c.left, 290), size));
    }
    // A window narrower than the preview: its left edge stays in sight.
    EXPECT_EQ(SeekBarPreview::Place(size, QPoint(50, 400), 100).left(), 0);
}

TEST(SeekBarPreviewTest, ShowsThePictureWithItsTimeInLimeUnderIt) {
    QWidget window;
    window.resize(580, 468);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* preview = new SeekBarPreview(&window);
    QImage picture(160, 90, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 10));
    preview->showAt(picture, QStringLiteral("0:01:23"), QPoint(290, 400));
    ASSERT_TRUE(preview->isVisible());
    // QRect::bottom() is the last row inside, so 399 means the preview ends directly above the
    // point at y 400.
    EXPECT_EQ(preview->geometry().bottom(), 399);
    // Integer halves may put the centre one pixel off.
    EXPECT_NEAR(preview->geometry().center().x(), 290, 1);

    const QImage shown = preview->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect at = preview->pictureRect();
    EXPECT_EQ(shown.pixelColor(at.center()), QColor(200, 40, 10));
    // Counts clearly green pixels below the picture. The limits are loose because the smoothed
    // edges of letters blend with the background.
    int lime = 0;
    for (int y = at.bottom() + 1; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            lime += qGreen(shown.pixel(x, y)) > 150 && qRed(shown.pixel(x, y)) < 80 &&
                    qBlue(shown.pixel(x, y)) < 80;
    EXPECT_GT(lime, 10) << "the time under the picture";
    // Mouse events pass through the preview to what lies under it, so showing it doesn't take the
    // pointer from the bar.
    EXPECT_TRUE(preview->testAttribute(Qt::WA_TransparentForMouseEvents));
}

} // namespace
} // namespace namido
