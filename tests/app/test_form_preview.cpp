// The seek bar's preview in the window: a picture of the place the pointer
// rests on, above the bar, in the window and in full screen; none for a file
// without video or a DVD; gone when the pointer leaves or the medium closes.
// The fixture's bar shows each frame's time: its left edge at pixel N of 320
// in frame N, 25 frames a second.

#include "FormFixture.h"

#include "app/KnobMaps.h"
#include "bar_picture.h"
#include "controls/Announcer.h"
#include "controls/SeekBar.h"
#include "controls/SeekBarPreview.h"
#include "fixtures.h"
#include "media/engine/MediaEngine.h"
#include "media/output/VideoWindow.h"

#include <QAccessible>
#include <QAction>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace namido;

namespace {

constexpr double kUnitsPerSecond = 1e7;

class PreviewTest : public FormFixture {
protected:
    SeekBarPreview* Preview() const { return form->findChild<SeekBarPreview*>(); }
    SeekBar* Bar() const { return form->DSTrackBar1; }
    void OpenAndPlay(const QString& path) {
        Open(path);
        ASSERT_TRUE(WaitForState(media::GraphState::Playing));
        ASSERT_TRUE(Bar()->isEnabled());
        // The bar has its range from its first tick on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Bar()->maximum() > 0; }, kBound));
    }
    // Rests the pointer on the bar at a share of its width; the engine's
    // answer to the request it makes.
    QList<QVariant> RestOnBar(double share) {
        QSignalSpy answers(form->FilterGraph1, &media::MediaEngine::previewReady);
        const QPoint at(int(Bar()->width() * share), Bar()->height() / 2);
        // Onto the bar, then a move over it, as a hand brings the pointer there.
        QTest::mouseMove(Bar(), at - QPoint(2, 0));
        QTest::mouseMove(Bar(), at);
        return answers.wait(kBound) ? answers.first() : QList<QVariant>();
    }
    void MoveOffTheBar() { QTest::mouseMove(form->VideoWindow, QPoint(200, 100)); }
    bool PreviewShown() const { return Preview() && Preview()->isVisible(); }
    // Shows the picture of the place under the pointer, above the bar.
    void ExpectPreviewOfPlace(const QList<QVariant>& answer, double share) {
        ASSERT_EQ(answer.size(), 2);
        const double seconds = answer.at(0).toLongLong() / kUnitsPerSecond;
        EXPECT_NEAR(seconds, share * 10.0, 0.5) << "the place under the pointer";
        ASSERT_TRUE(QTest::qWaitFor([&] { return PreviewShown(); }, kBound));
        EXPECT_EQ(Preview()->time(), FormatTime(qint64(seconds)));
        // A key frame near it: one comes every 0.4 s.
        EXPECT_NEAR(test::barSeconds(Preview()->picture()), seconds, 0.45);
        QWidget* holder = Bar()->window();
        EXPECT_EQ(Preview()->parentWidget(), holder);
        const QPoint barTop = Bar()->mapTo(holder, QPoint(0, 0));
        EXPECT_LT(Preview()->geometry().bottom(), barTop.y());
        const int pointerX = barTop.x() + int(Bar()->width() * share);
        EXPECT_LE(Preview()->geometry().left(), pointerX);
        EXPECT_GE(Preview()->geometry().right(), pointerX);
    }
};

TEST_F(PreviewTest, APointerRestingOnTheBarShowsThePictureOfThatPlace) {
    OpenAndPlay(test::fixture("bar-gop.mp4"));
    const QString description = Bar()->accessibleDescription();
    ExpectPreviewOfPlace(RestOnBar(0.3), 0.3);
    // Further along: the picture follows.
    ExpectPreviewOfPlace(RestOnBar(0.75), 0.75);
    // Screen readers hear nothing of it: no announcement, nothing new said of
    // the bar, and the picture is no hint or alert that they would read out.
    const Announcer* announcer = form->findChild<Announcer*>();
    EXPECT_TRUE(!announcer || !announcer->isAnnouncing());
    EXPECT_EQ(Bar()->accessibleDescription(), description);
    const QAccessible::Role role = QAccessible::queryAccessibleInterface(Preview())->role();
    EXPECT_NE(role, QAccessible::ToolTip);
    EXPECT_NE(role, QAccessible::AlertMessage);
    EXPECT_EQ(form->FilterGraph1->state(), media::GraphState::Playing);

    MoveOffTheBar();
    EXPECT_FALSE(PreviewShown());
}

TEST_F(PreviewTest, InFullScreenWithThePanelShownTheBarHasItsPreviewToo) {
    OpenAndPlay(test::fixture("bar-gop.mp4"));
    form->ActionFullScreeen1->trigger();
    ASSERT_NE(Bar()->window(), form.get());
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->VideoWindow->height() > 391; }, kBound));
    // The pointer reaches the panel's strip and uncovers the panel.
    QTest::mouseMove(form->HidePanel1, QPoint(5, 5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->HidePanel1->isVisible(); }, kBound));
    ExpectPreviewOfPlace(RestOnBar(0.5), 0.5);

    // Back to the window: the preview does not stay behind in full screen.
    form->ActionFullScreeen1->trigger();
    EXPECT_FALSE(PreviewShown());
    ExpectPreviewOfPlace(RestOnBar(0.2), 0.2);
}

TEST_F(PreviewTest, ClosingTheMediumTakesThePreviewAway) {
    OpenAndPlay(test::fixture("bar-gop.mp4"));
    ExpectPreviewOfPlace(RestOnBar(0.4), 0.4);
    access->closeMedia();
    EXPECT_FALSE(PreviewShown());
}

// A DVD's bar is there once a title plays: its menu's second button plays title 2.
TEST_F(PreviewTest, AFileWithoutVideoOrADvdShowsNoPreview) {
    const struct {
        const char* file;
        bool dvd;
    } media[] = {{"tone.wav", false}, {"tone.mp3", false}, {"dvd/VIDEO_TS/VIDEO_TS.IFO", true}};
    for (const auto& medium : media) {
        SCOPED_TRACE(medium.file);
        MoveOffTheBar();
        Open(test::fixture(QString::fromUtf8(medium.file)));
        ASSERT_TRUE(WaitForState(media::GraphState::Playing));
        // The bar's range comes with its first tick; a DVD's with a title.
        if (medium.dvd)
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    // In pixels of the picture shown, the DVD's 720x480 scaled.
                    const QImage& shown = form->VideoWindow->frame().image;
                    if (!shown.isNull())
                        form->FilterGraph1->dvdActivateAt(
                            QPointF(520.0 * shown.width() / 720, 340.0 * shown.height() / 480));
                    return QTest::qWaitFor([&] { return Bar()->isEnabled(); }, 1500);
                },
                kBound));
        ASSERT_TRUE(QTest::qWaitFor([&] { return Bar()->maximum() > 0; }, kBound));
        const QList<QVariant> answer = RestOnBar(0.5);
        ASSERT_EQ(answer.size(), 2);
        EXPECT_TRUE(answer.at(1).value<QImage>().isNull());
        EXPECT_FALSE(PreviewShown());
        access->closeMedia();
    }
}

} // namespace
