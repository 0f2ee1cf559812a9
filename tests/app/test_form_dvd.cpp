// DVD-Video in the main window, on the generated volume (scripts/make-dvd-fixture):
// a still root menu with two buttons, title 1 with 3 chapters and title 2 with
// 4, each chapter 5 s of one flat colour with its numbers as white blocks.

#include "FormFixture.h"

#include "controls/SeekBar.h"
#include "controls/Tsumami.h"
#include "fixtures.h"
#include "media/engine/MediaEngine.h"
#include "media/output/VideoWindow.h"
#include "unicode/ProgramState.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <tuple>

using namespace namido;
using media::GraphMode;
using media::GraphState;
using test::fixture;

namespace {

// The picture of each chapter, as the fixture script paints it; the menu is grey.
const QRgb kTitle1Chapter1 = 0xc00000;
const QRgb kTitle2Chapter1 = 0xc0c000;
const QRgb kTitle2Chapter2 = 0x00c0c0;
const QRgb kTitle2Chapter3 = 0xc000c0;
const QRgb kMenu = 0x808080;
const QRgb kHighlight = 0xffff00; // the frame drawn around the button under the pointer

// The buttons' centres in the DVD's own pixels (720x480, not square).
const QPointF kButton1(200, 340);
const QPointF kButton2(520, 340);

bool Near(QRgb a, QRgb b) {
    constexpr int kTolerance = 40; // MPEG-2 and the colour conversions on the way
    return std::abs(qRed(a) - qRed(b)) < kTolerance &&
           std::abs(qGreen(a) - qGreen(b)) < kTolerance &&
           std::abs(qBlue(a) - qBlue(b)) < kTolerance;
}

class FormDvdTest : public FormFixture {
protected:
    QString Display() const { return access->timeDisplay(); }
    QString Ifo() const { return fixture("dvd/VIDEO_TS/VIDEO_TS.IFO"); }

    // The colour at a point of the DVD's picture, in the picture shown.
    QRgb At(const QPointF& dvdPoint) const {
        const QImage& image = form->VideoWindow->frame().image;
        if (image.isNull())
            return 0;
        return image.pixel(int(dvdPoint.x() * image.width() / 720),
                           int(dvdPoint.y() * image.height() / 480)) &
               0xffffff;
    }
    QRgb Centre() const { return At({360, 240}); }
    bool WaitForPicture(QRgb color) {
        return QTest::qWaitFor([&] { return Near(Centre(), color); }, kBound);
    }
    // Where a point of the DVD's picture lies on the video area: through the
    // letter-box and the DVD's pixel aspect ratio.
    QPoint OnScreen(const QPointF& dvdPoint) const {
        const QRect picture = form->VideoWindow->pictureRect();
        return {picture.x() + int(dvdPoint.x() * picture.width() / 720),
                picture.y() + int(dvdPoint.y() * picture.height() / 480)};
    }
    void ClickVideo(const QPoint& at) {
        QTest::mouseMove(form->VideoWindow, at);
        QTest::mousePress(form->VideoWindow, Qt::LeftButton, {}, at);
        QTest::mouseRelease(form->VideoWindow, Qt::LeftButton, {}, at);
    }
    // Clicks a menu button until its title plays: the still may take a moment
    // to take the pointer.
    bool ChooseTitle(const QPointF& button, unsigned title) {
        return QTest::qWaitFor(
            [&] {
                if (access->dvdTitle() != title)
                    ClickVideo(OnScreen(button));
                return QTest::qWaitFor([&] { return access->dvdTitle() == title; }, 1500);
            },
            kBound);
    }
    void OpenToMenu() {
        Open(Ifo());
        ASSERT_TRUE(WaitForPicture(kMenu));
    }
    // Title 2 playing, its length on the seek bar.
    void PlayTitleTwo() {
        OpenToMenu();
        ASSERT_TRUE(ChooseTitle(kButton2, 2));
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->DSTrackBar1->isEnabled(); }, kBound));
    }
    // Back in the root menu from title 2.
    void BackInTheMenuFromATitle() {
        PlayTitleTwo();
        form->ActionDVDMenu1->trigger();
        ASSERT_TRUE(WaitForPicture(kMenu));
        ASSERT_TRUE(QTest::qWaitFor([&] { return access->dvdTitle() == 0; }, kBound));
    }
};

TEST_F(FormDvdTest, AnIfoPathOpensTheRootMenuAndIsRecorded) {
    Open(Ifo());
    EXPECT_TRUE(form->FilterGraph1->isActive());
    EXPECT_EQ(form->FilterGraph1->mode(), GraphMode::Dvd);
    EXPECT_EQ(form->FilterGraph1->state(), GraphState::Playing);
    EXPECT_EQ(access->currentFile(), Ifo());
    EXPECT_TRUE(access->history().contains(Ifo()));
    ASSERT_TRUE(WaitForPicture(kMenu));
    // No title yet: the seek bar waits for a title's time.
    EXPECT_FALSE(form->DSTrackBar1->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return access->videoWidth() > 0; }, kBound));
    EXPECT_EQ(Display(), "0:00:00 / 0:00:00 \r\n0/0\r\n720x480");
}

// Where a Japanese desktop keeps videos: a folder whose name has a blank and
// Japanese letters, opened through the open queue like any file.
TEST_F(FormDvdTest, AVolumeInAJapaneseFolderOpensAndPlaysATitle) {
    const QString ifo = fixture("ビデオ/my dvd/VIDEO_TS/VIDEO_TS.IFO");
    Open(ifo);
    EXPECT_EQ(form->FilterGraph1->mode(), GraphMode::Dvd);
    EXPECT_EQ(access->currentFile(), ifo);
    EXPECT_TRUE(access->history().contains(ifo));
    ASSERT_TRUE(WaitForPicture(kMenu));
    ASSERT_TRUE(ChooseTitle(kButton2, 2));
    EXPECT_TRUE(WaitForPicture(kTitle2Chapter1));
}

// Named relative to the current folder, the volume is kept by its full path:
// in the queue, as the current medium, in the history and in the desktop's
// recent files, so none of them depends on where the program started.
TEST_F(FormDvdTest, ARelativeIfoPathIsKeptInFull) {
    const QString started = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(test::fixturesDir() + QStringLiteral("/dvd")));
    const auto back = qScopeGuard([&] { QDir::setCurrent(started); });
    const QString relative = QStringLiteral("VIDEO_TS/VIDEO_TS.IFO");

    access->fileOpenAccept(relative);
    access->dropFiles({relative});
    access->copyData(relative);
    EXPECT_EQ(access->pendingFiles(), QStringList({Ifo(), Ifo(), Ifo()}));
    access->pendingFiles().clear();

    access->openMedia(QStringLiteral("VIDEO_TS/../VIDEO_TS/VIDEO_TS.IFO"));
    EXPECT_EQ(form->FilterGraph1->mode(), GraphMode::Dvd);
    EXPECT_EQ(access->currentFile(), Ifo());
    EXPECT_EQ(access->history().last(), Ifo());
    QFile recent(temp.filePath(QStringLiteral("data/recently-used.xbel")));
    ASSERT_TRUE(recent.open(QIODevice::ReadOnly));
    EXPECT_TRUE(
        recent.readAll().contains("href=\"" + QUrl::fromLocalFile(Ifo()).toEncoded() + "\""));
}

TEST_F(FormDvdTest, AClickOnButtonTwoPlaysTitleTwo) {
    OpenToMenu();
    ASSERT_TRUE(ChooseTitle(kButton2, 2));
    ASSERT_TRUE(WaitForPicture(kTitle2Chapter1));
    // The first time event gives the bar the title's length in seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->DSTrackBar1->isEnabled(); }, kBound));
    EXPECT_EQ(form->DSTrackBar1->maximum(), 20);
    EXPECT_EQ(access->dvdChapter(), 1u);
    // The DVD layout: time / length with a trailing space, chapter / chapters.
    ASSERT_TRUE(QTest::qWaitFor([&] { return access->dvdTime() >= 1; }, kBound));
    static const QRegularExpression kLayout(
        QStringLiteral("^0:00:0[1-4] / 0:00:20 \\r\\n1/4\\r\\n720x480$"));
    EXPECT_TRUE(kLayout.match(Display()).hasMatch()) << Display().toStdString();
}

// A title left part way goes on from there once the disc is opened again and
// that title chosen: the disc's menus come first, as ever.
TEST_F(FormDvdTest, ATitleLeftPartWayGoesOnFromThereWhenItPlaysAgain) {
    form->ActionResume1->trigger();
    access->stateFile().state().rememberResumePlace(Ifo(), IdentityOfFile(Ifo()),
                                                    {12 * 10'000'000LL, 2});
    OpenToMenu();
    EXPECT_TRUE(access->onPictureText().isEmpty());
    ASSERT_TRUE(ChooseTitle(kButton2, 2));
    // Twelve seconds in, the third chapter, by a jump: the second (from 5 s
    // to 10 s) is never seen on the way.
    bool secondChapterSeen = false;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            secondChapterSeen = secondChapterSeen || Near(Centre(), kTitle2Chapter2);
            return Near(Centre(), kTitle2Chapter3);
        },
        kBound));
    EXPECT_FALSE(secondChapterSeen);
    EXPECT_TRUE(QTest::qWaitFor([&] { return access->dvdTime() >= 12; }, kBound));
    EXPECT_TRUE(access->onPictureText().contains(QStringLiteral("0:00:12")))
        << access->onPictureText().toStdString();
}

// The menu shows which button the pointer is on: the disc's highlight frame
// follows it from button to button.
TEST_F(FormDvdTest, TheButtonUnderThePointerIsHighlighted) {
    OpenToMenu();
    // The middle of each button's upper edge, where its frame is drawn.
    const QPointF edge1(200, 304);
    const QPointF edge2(520, 304);
    for (const auto& [button, on, off] :
         {std::tuple(kButton2, edge2, edge1), std::tuple(kButton1, edge1, edge2)}) {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // From off the buttons, so that the pointer really moves.
                QTest::mouseMove(form->VideoWindow, OnScreen({360, 100}));
                QTest::mouseMove(form->VideoWindow, OnScreen(button));
                return QTest::qWaitFor(
                    [&] { return Near(At(on), kHighlight) && !Near(At(off), kHighlight); }, 1500);
            },
            kBound))
            << "seen #" << QString::number(At(on), 16).toStdString();
    }
}

// The keys of the video area: in a menu the arrows move between its buttons
// and Enter chooses one, nothing seeks; in a title the arrows and Home seek
// within it, as the seek bar does, and the picture says where to.
TEST_F(FormDvdTest, InTheMenuTheArrowsChooseButtonsAndInATitleTheySeek) {
    OpenToMenu();
    form->VideoWindow->setFocus();
    const QPointF edge2(520, 304); // the middle of button 2's upper edge, its frame's place
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            QTest::keyClick(form->VideoWindow, Qt::Key_Right);
            return QTest::qWaitFor([&] { return Near(At(edge2), kHighlight); }, 1500);
        },
        kBound))
        << "button 2 highlighted: #" << QString::number(At(edge2), 16).toStdString();
    EXPECT_TRUE(form->VideoWindow->message().isEmpty()) << "no seek in a menu";
    QTest::keyClick(form->VideoWindow, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return access->dvdTitle() == 2; }, kBound));
    ASSERT_TRUE(WaitForPicture(kTitle2Chapter1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return access->dvdTime() >= 1; }, kBound));

    // Two presses from the first seconds land in chapter 3 (10 to 15 s).
    const int from = access->dvdTime();
    QTest::keyClick(form->VideoWindow, Qt::Key_Right);
    QTest::keyClick(form->VideoWindow, Qt::Key_Right);
    EXPECT_EQ(form->VideoWindow->message(),
              QStringLiteral("0:00:%1 / 0:00:20").arg(from + 10, 2, 10, QLatin1Char('0')));
    EXPECT_TRUE(WaitForPicture(kTitle2Chapter3));
    EXPECT_TRUE(QTest::qWaitFor([&] { return access->dvdTime() >= from + 10; }, kBound));
    QTest::keyClick(form->VideoWindow, Qt::Key_Home);
    EXPECT_EQ(form->VideoWindow->message(), QStringLiteral("0:00:00 / 0:00:20"));
    EXPECT_TRUE(WaitForPicture(kTitle2Chapter1));
    EXPECT_EQ(access->dvdTitle(), 2u) << "the start of the title, not the menu";
}

// A knob that had the keyboard gives it up to a DVD's menu as the disc opens:
// the arrows move between the menu's buttons and Enter plays the one chosen,
// and the volume stays where it was.
TEST_F(FormDvdTest, TheMenuOfADvdOpenedTakesTheKeyboardFromAKnob) {
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->TsumamiVol1->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), form->TsumamiVol1);
    OpenToMenu();
    EXPECT_EQ(QApplication::focusWidget(), form->VideoWindow);
    // The disc highlights its left button first: one step right, then Enter.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            if (access->dvdTitle() != 2) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            }
            return QTest::qWaitFor([&] { return access->dvdTitle() == 2; }, 1500);
        },
        kBound));
    EXPECT_TRUE(WaitForPicture(kTitle2Chapter1));
    EXPECT_EQ(form->TsumamiVol1->Position(), 100);
}

// When a title has played to its end the menu comes back: the display and the
// seek bar show no title time, for a menu has none, and the menu has the
// keyboard again.
TEST_F(FormDvdTest, WhenATitleEndsItsMenuShowsNoTitleTimeAndTakesTheKeyboard) {
    OpenToMenu();
    ASSERT_TRUE(ChooseTitle(kButton1, 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->DSTrackBar1->maximum() == 15; }, kBound));
    form->DSTrackBar1->setValue(13);
    ASSERT_TRUE(QTest::qWaitFor([&] { return access->dvdTime() >= 13; }, kBound));
    ASSERT_TRUE(Display().startsWith("0:00:1")) << Display().toStdString();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->TsumamiHue1->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return access->dvdTitle() == 0; }, kBound));
    ASSERT_TRUE(WaitForPicture(kMenu));
    EXPECT_EQ(Display(), "0:00:00 / 0:00:00 \r\n0/0\r\n720x480");
    EXPECT_EQ(form->DSTrackBar1->maximum(), 0);
    EXPECT_EQ(form->DSTrackBar1->value(), 0);
    EXPECT_FALSE(form->DSTrackBar1->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), form->VideoWindow);
    // The next title's time shows again.
    ASSERT_TRUE(ChooseTitle(kButton2, 2));
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->DSTrackBar1->maximum() == 20; }, kBound));
}

TEST_F(FormDvdTest, TheRootMenuComesBackFromATitle) {
    OpenToMenu();
    ASSERT_TRUE(ChooseTitle(kButton1, 1));
    ASSERT_TRUE(WaitForPicture(kTitle1Chapter1));
    form->ActionDVDMenu1->trigger();
    ASSERT_TRUE(WaitForPicture(kMenu));
    EXPECT_TRUE(QTest::qWaitFor([&] { return access->dvdTitle() == 0; }, kBound));
}

TEST_F(FormDvdTest, NextAndPreviousMoveTheChapterShown) {
    OpenToMenu();
    ASSERT_TRUE(ChooseTitle(kButton2, 2));
    ASSERT_TRUE(WaitForPicture(kTitle2Chapter1));
    form->ActionDVDNext1->trigger();
    ASSERT_TRUE(WaitForPicture(kTitle2Chapter2));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Display().contains("\r\n2/4\r\n"); }, kBound));
    form->ActionDVDPrev1->trigger();
    ASSERT_TRUE(WaitForPicture(kTitle2Chapter1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Display().contains("\r\n1/4\r\n"); }, kBound));
}

TEST_F(FormDvdTest, ASeekBarMovePausesShowsTheTargetAndLandsThere) {
    OpenToMenu();
    ASSERT_TRUE(ChooseTitle(kButton2, 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->DSTrackBar1->isEnabled(); }, kBound));
    form->DSTrackBar1->setValue(12);
    EXPECT_EQ(form->FilterGraph1->state(), GraphState::Paused);
    EXPECT_TRUE(access->dvdSeekPending());
    EXPECT_TRUE(Display().startsWith("0:00:12 / 0:00:20 \r\n")) << Display().toStdString();
    // The next time event makes the jump, and playback goes on from there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !access->dvdSeekPending(); }, kBound));
    ASSERT_TRUE(WaitForPicture(kTitle2Chapter3));
    EXPECT_EQ(form->FilterGraph1->state(), GraphState::Playing);
    EXPECT_TRUE(QTest::qWaitFor([&] { return access->dvdTime() >= 12; }, kBound));
}

TEST_F(FormDvdTest, TheRateKnobsSpeedSurvivesChapterChanges) {
    OpenToMenu();
    ASSERT_TRUE(ChooseTitle(kButton2, 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return access->dvdTime() >= 1; }, kBound));
    form->TsumamiRate1->setPosition(71); // 71 × 71 / 2500 = 2.0164
    access->rateKnobChange();
    const auto atKnobSpeed = [&] {
        return std::abs(form->FilterGraph1->playbackRate() - 2.0164) < 1e-6;
    };
    EXPECT_TRUE(QTest::qWaitFor(atKnobSpeed, kBound));
    // A chapter step, then a chapter reached by playing on.
    form->ActionDVDNext1->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return access->dvdChapter() == 2; }, kBound));
    ASSERT_TRUE(QTest::qWaitFor([&] { return access->dvdChapter() == 3; }, kBound));
    QTest::qWait(600); // the chapter's own segment, if any, has begun
    EXPECT_TRUE(atKnobSpeed());
}

// The speed the rate knob shows is the speed that plays, also right after a
// chapter step or a jump by the seek bar, when the navigator briefly reports
// no title. At a quarter of normal speed a chapter's 5 s last 20 s: the knob's
// speed must be back long before the next chapter would bring it back.
TEST_F(FormDvdTest, TheRateKnobsSpeedPlaysAfterAChapterStepAndAJump) {
    ASSERT_NO_FATAL_FAILURE(PlayTitleTwo());
    for (const unsigned chapter : {2u, 3u}) {
        QTest::qWait(1200); // the previous step has landed
        form->ActionDVDNext1->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return access->dvdChapter() == chapter; }, kBound));
    }
    form->TsumamiRate1->setPosition(25); // 25 × 25 / 2500 = 0.25
    access->rateKnobChange();
    const auto atKnobSpeed = [&] {
        return std::abs(form->FilterGraph1->playbackRate() - 0.25) < 1e-6;
    };
    ASSERT_TRUE(QTest::qWaitFor(atKnobSpeed, kBound));

    // A step back to chapter 2, which only the step can reach.
    QTest::qWait(1200);
    form->ActionDVDPrev1->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return access->dvdChapter() == 2; }, kBound));
    QTest::qWait(1200); // past the step's own requests and two time events
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return atKnobSpeed() || access->dvdChapter() != 2; }, kBound));
    EXPECT_TRUE(atKnobSpeed());
    EXPECT_EQ(access->dvdChapter(), 2u);

    // A jump forwards within chapter 2 (5 to 10 s), landing and playing on.
    ASSERT_LT(access->dvdTime(), 7);
    form->DSTrackBar1->setValue(7);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !access->dvdSeekPending(); }, kBound));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (atKnobSpeed() && access->dvdTime() >= 8) || access->dvdChapter() != 2; },
        kBound));
    EXPECT_TRUE(atKnobSpeed());
    EXPECT_EQ(access->dvdChapter(), 2u);
}

// A seek waits for the next time event of the title in which it was made: a
// move of the bar while a menu shows is gone when the next title starts,
// which then plays from its beginning.
TEST_F(FormDvdTest, ASeekBarMoveInAMenuDoesNotCarryIntoTheNextTitle) {
    ASSERT_NO_FATAL_FAILURE(BackInTheMenuFromATitle());
    form->DSTrackBar1->setValue(12);
    ASSERT_TRUE(ChooseTitle(kButton1, 1));
    EXPECT_FALSE(access->dvdSeekPending());
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->DSTrackBar1->maximum() == 15; }, kBound));
    ASSERT_TRUE(QTest::qWaitFor([&] { return access->dvdTime() >= 1; }, kBound));
    EXPECT_LT(access->dvdTime(), 5);
    EXPECT_EQ(access->dvdChapter(), 1u);
    EXPECT_TRUE(WaitForPicture(kTitle1Chapter1));
    EXPECT_EQ(form->FilterGraph1->state(), GraphState::Playing);
}

// A seek waiting when the root menu is asked for is dropped with the title;
// the pause it made does not outlive it.
TEST_F(FormDvdTest, TheRootMenuDropsAWaitingSeek) {
    ASSERT_NO_FATAL_FAILURE(PlayTitleTwo());
    form->DSTrackBar1->setValue(12);
    ASSERT_TRUE(access->dvdSeekPending());
    form->ActionDVDMenu1->trigger();
    EXPECT_FALSE(access->dvdSeekPending());
    EXPECT_TRUE(WaitForPicture(kMenu));
    EXPECT_EQ(form->FilterGraph1->state(), GraphState::Playing);
    ASSERT_TRUE(ChooseTitle(kButton1, 1));
    EXPECT_TRUE(WaitForPicture(kTitle1Chapter1));
}

// A seek while the still menu shows would hang the pipeline: the bar and the
// chapter steps do nothing there, and the menu goes on taking the pointer.
TEST_F(FormDvdTest, NothingSeeksWhileTheMenuShows) {
    ASSERT_NO_FATAL_FAILURE(BackInTheMenuFromATitle());
    form->DSTrackBar1->setValue(5);
    form->ActionDVDNext1->trigger();
    form->ActionDVDPrev1->trigger();
    form->ActionPlay1->trigger(); // pause and play again
    form->ActionPlay1->trigger();
    ASSERT_TRUE(ChooseTitle(kButton1, 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->DSTrackBar1->maximum() == 15; }, kBound));
    const int from = access->dvdTime();
    EXPECT_TRUE(QTest::qWaitFor([&] { return access->dvdTime() > from; }, kBound));
}

// No disc, a folder that is no DVD, a damaged volume: the window is empty
// again, the noise shows, and nothing is said.
TEST_F(FormDvdTest, WhatCannotPlayLeavesTheWindowEmptyWithoutAMessage) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkpath("nodvd");
    QFile::copy(fixture("clip.mp4"), dir.filePath("nodvd/VIDEO_TS.IFO"));
    QDir(dir.path()).mkpath("damaged/VIDEO_TS");
    for (const char* name : {"VIDEO_TS.IFO", "VIDEO_TS.BUP"}) {
        QFile file(dir.filePath(QStringLiteral("damaged/VIDEO_TS/") + QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(6144, '\x5a'));
    }
    ErrorBoxWatcher boxes;
    const std::function<void()> opens[] = {
        [&] { form->ActionDVDPlay1->trigger(); }, // the default drive: none here
        [&] { form->ActionPlay1->trigger(); },    // play with nothing open
        [&] { Open(dir.filePath("nodvd/VIDEO_TS.IFO")); },
        [&] { Open(dir.filePath("damaged/VIDEO_TS/VIDEO_TS.IFO")); },
    };
    for (const auto& open : opens) {
        open();
        EXPECT_FALSE(form->FilterGraph1->isActive());
        EXPECT_EQ(form->FilterGraph1->mode(), GraphMode::Normal);
        EXPECT_EQ(Display(), QString());
        EXPECT_FALSE(form->DSTrackBar1->isEnabled());
        EXPECT_FALSE(access->history().contains(dir.filePath("damaged/VIDEO_TS/VIDEO_TS.IFO")));
    }
    access->openTimerTick();
    EXPECT_FALSE(form->VideoWindow->hasFrame());
    QTest::qWait(300);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
}

TEST_F(FormDvdTest, NavigationCommandsDoNothingWithoutADvd) {
    for (QAction* command : {form->ActionDVDMenu1, form->ActionDVDNext1, form->ActionDVDPrev1})
        command->trigger();
    EXPECT_FALSE(form->FilterGraph1->isActive());
    Open(fixture("clip.mp4"));
    ASSERT_TRUE(WaitForState(GraphState::Playing));
    for (QAction* command : {form->ActionDVDMenu1, form->ActionDVDNext1, form->ActionDVDPrev1})
        command->trigger();
    EXPECT_EQ(form->FilterGraph1->state(), GraphState::Playing);
    EXPECT_EQ(form->FilterGraph1->mode(), GraphMode::Normal);
}

} // namespace
