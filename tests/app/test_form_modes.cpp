// Window modes and input: full screen and back, the control panel and its
// cover, the maximise request, the knob keys, the wheel and the window font.

#include "FormFixture.h"

#include "controls/BevelPanel.h"
#include "controls/SeekBar.h"
#include "controls/Tsumami.h"
#include "fixtures.h"
#include "media/engine/MediaEngine.h"
#include "media/output/VideoWindow.h"
#include "unicode/wsFileOp.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFile>
#include <QFontDatabase>
#include <QFontDialog>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

using namespace namido;

namespace {

// Drives the program's form through its actions and through synthetic mouse, wheel and key events,
// then reads widgets, geometry and the media engine to see the effect. The video area is the
// centre of these tests: in full screen it moves into another top-level window, so its window()
// tells which mode the form is in. Commands that open a modal dialog are answered by a timer
// started beforehand. Waits run the event loop up to kBound where the layout or the engine settles
// later. The form, its test access and the opening of files come from the fixture.
class ModesTest : public FormFixture {
protected:
    // A failed assertion in here ends only this helper; the test that called it runs on.
    void OpenClip() {
        Open(test::fixture("clip.mp4"));
        ASSERT_TRUE(form->FilterGraph1->isActive());
    }
    // The event goes straight to the widget and is handled before sendEvent returns, so its effect
    // can be checked on the next line. The real pointer does not move. The point is in the
    // widget's own coordinates.
    void MoveOver(QWidget* widget, QPoint at) {
        QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }
};

TEST_F(ModesTest, FullScreenTwiceReturnsToTheSameLayout) {
    OpenClip();
    // Both rectangles are taken before the switch, as the layout to be found again afterwards.
    const QRect video = form->VideoWindow->geometry();
    const QRect panel = form->PanelAll1->geometry();

    form->ActionFullScreeen1->trigger();
    // Asked for only after the switch: before it, window() would still be the form.
    QWidget* fullScreen = form->VideoWindow->window();
    ASSERT_NE(fullScreen, form.get());
    EXPECT_TRUE(fullScreen->isFullScreen());
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(form->ActionFullScreeen1->isChecked());
    EXPECT_TRUE(form->SpeedButtonFullScreen1->isChecked());
    // The control panel lies along the bottom of the video, under its cover.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->VideoWindow->height() > 391; }, kBound));
    EXPECT_EQ(form->PanelAll1->parentWidget(), form->VideoWindow);
    // QRect's bottom() is top + height - 1, so a panel ending at the edge of a video area 600 high
    // has its bottom at 599.
    EXPECT_EQ(form->PanelAll1->geometry().bottom(), form->VideoWindow->height() - 1);
    EXPECT_EQ(form->PanelAll1->width(), form->VideoWindow->width());
    EXPECT_TRUE(form->HidePanel1->isVisible());
    EXPECT_EQ(form->HidePanel1->geometry(), form->PanelAll1->geometry());
    // Reaching the strip uncovers the panel; moving over the video covers it again.
    MoveOver(form->HidePanel1, QPoint(5, 5));
    EXPECT_FALSE(form->HidePanel1->isVisible());
    MoveOver(form->VideoWindow, QPoint(100, 100));
    EXPECT_TRUE(form->HidePanel1->isVisible());
    // Moving the video area to another window must not interrupt playback.
    EXPECT_EQ(form->FilterGraph1->state(), media::GraphState::Playing);

    form->ActionFullScreeen1->trigger();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->VideoWindow->window(), form.get());
    EXPECT_FALSE(form->ActionFullScreeen1->isChecked());
    EXPECT_FALSE(form->SpeedButtonFullScreen1->isChecked());
    // The form gets its layout back through the event loop, so the video's rectangle is waited
    // for; the panel's is compared once that has settled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->VideoWindow->geometry() == video; }, kBound));
    EXPECT_EQ(form->PanelAll1->geometry(), panel);
    // A geometry is relative to the parent, so the equal rectangle above means the same place only
    // if the panel is back in the form.
    EXPECT_EQ(form->PanelAll1->parentWidget(), form.get());
}

// Task bars and docks show the program's icon for each of its windows and
// match them to its desktop entry.
TEST_F(ModesTest, EveryTopLevelWindowCarriesTheProgramIcon) {
    EXPECT_EQ(QGuiApplication::desktopFileName(), "namido3");
    // QIcon has no comparison of its own, so icons are compared as pictures drawn at one size.
    const QImage icon = QIcon(":/namido3.svg").pixmap(32).toImage();
    // Two null images compare equal: without this check a missing icon resource would let windows
    // without an icon pass.
    ASSERT_FALSE(icon.isNull());
    OpenClip();
    form->ActionFullScreeen1->trigger();
    // The list holds hidden windows too, so the form, hidden during full screen, is checked along
    // with the full-screen window.
    const QWidgetList windows = QApplication::topLevelWidgets();
    ASSERT_TRUE(windows.contains(form->VideoWindow->window()));
    for (const QWidget* window : windows)
        EXPECT_EQ(window->windowIcon().pixmap(32).toImage(), icon)
            << window->objectName().toStdString();
    form->ActionFullScreeen1->trigger();
}

// In full screen the cover over the control panel lets the picture show
// through: the strip it covers shows what the video area shows there, the
// bottom of an upright picture as high as the screen.
TEST_F(ModesTest, InFullScreenThePictureShowsThroughTheCover) {
    Open(test::fixture("subtitles/portrait.mkv"));
    // The strip is drawn twice, at different moments, and compared pixel by pixel; a running video
    // could change in between.
    form->ActionStop1->trigger(); // paused: a still picture
    ASSERT_TRUE(WaitForState(media::GraphState::Paused));
    form->ActionFullScreeen1->trigger();
    QWidget* fullScreen = form->VideoWindow->window();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->VideoWindow->height() > 391; }, kBound));
    MoveOver(form->VideoWindow, QPoint(100, 100));
    ASSERT_TRUE(form->HidePanel1->isVisible());
    const QRect cover = form->HidePanel1->geometry();
    const QRect picture = form->VideoWindow->pictureRect();
    // If the picture ended above the strip, the comparison would only match background with
    // background and prove nothing.
    ASSERT_TRUE(picture.intersects(cover)) << "the picture reaches down into the strip";

    // The video area alone, as it paints itself, without the panel or the cover.
    QImage bare(form->VideoWindow->size(), QImage::Format_RGB32);
    // Leaving DrawChildren out of the flags keeps the child widgets, panel and cover among them,
    // out of this rendering.
    form->VideoWindow->render(&bare, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    // Images of different formats never compare equal, so the grab is brought to the format of the
    // bare rendering.
    const QImage shown = fullScreen->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The grab starts at the full-screen window's corner, the cover's rectangle at the video
    // area's. With the video area at (0, 10), a cover at y 500 would be found at y 510 of the
    // grab.
    const QPoint origin = form->VideoWindow->mapTo(fullScreen, QPoint());
    EXPECT_TRUE(shown.copy(cover.translated(origin)) == bare.copy(cover))
        << "the strip under the cover is not the picture";
    form->ActionFullScreeen1->trigger();
}

TEST_F(ModesTest, WithThePanelHiddenNoCoverShowsInFullScreen) {
    OpenClip();
    // Switched off before entering full screen: the choice has to hold on the way in, during a
    // move there, and on the way out.
    form->ActionControl1->trigger(); // F10
    EXPECT_FALSE(form->ActionControl1->isChecked());
    EXPECT_FALSE(form->PanelAll1->isVisible());
    form->ActionFullScreeen1->trigger();
    EXPECT_FALSE(form->HidePanel1->isVisible());
    MoveOver(form->VideoWindow, QPoint(50, 50));
    EXPECT_FALSE(form->HidePanel1->isVisible());
    EXPECT_FALSE(form->PanelAll1->isVisible());
    form->ActionFullScreeen1->trigger();
    EXPECT_FALSE(form->PanelAll1->isVisible());
}

TEST_F(ModesTest, NothingOpenMovesHideTheCover) {
    // The cover is shown by hand, with no medium and no full screen, so that the move has
    // something to hide.
    form->HidePanel1->show();
    MoveOver(form->VideoWindow, QPoint(50, 50));
    EXPECT_FALSE(form->HidePanel1->isVisible());
}

TEST_F(ModesTest, TheMiddleButtonTogglesThePanel) {
    QTest::mouseClick(form->VideoWindow, Qt::MiddleButton, {}, QPoint(50, 50));
    EXPECT_FALSE(form->PanelAll1->isVisible());
    QTest::mouseClick(form->VideoWindow, Qt::MiddleButton, {}, QPoint(50, 50));
    EXPECT_TRUE(form->PanelAll1->isVisible());
    // The click changed the panel without going through the action, whose check mark must still
    // agree.
    EXPECT_TRUE(form->ActionControl1->isChecked());
}

TEST_F(ModesTest, ThePanelToggleFollowsThePanelNotTheWindow) {
    form->hide();
    form->ActionControl1->trigger();
    // isHidden() asks for the panel's own state; isVisible() is false for any child of a hidden
    // window. A toggle going by isVisible() would take the panel for hidden already and show it on
    // the first trigger.
    EXPECT_TRUE(form->PanelAll1->isHidden());
    EXPECT_FALSE(form->ActionControl1->isChecked());
    form->ActionControl1->trigger();
    EXPECT_FALSE(form->PanelAll1->isHidden());
    EXPECT_TRUE(form->ActionControl1->isChecked());
}

TEST_F(ModesTest, AMaximiseRequestEntersFullScreenInstead) {
    form->setWindowState(Qt::WindowMaximized);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->ActionFullScreeen1->isChecked(); }, kBound));
    // The request must not linger in the form's state beside full screen.
    EXPECT_FALSE(form->windowState() & Qt::WindowMaximized);
    EXPECT_NE(form->VideoWindow->window(), form.get());
    form->ActionFullScreeen1->trigger();
    EXPECT_TRUE(form->isVisible());
}

// A knob key is one step of a turn, as with the mouse: the knob's change
// handler runs, also at the end of the range (what the engine then takes is
// tested with the other keyboard turns).
TEST_F(ModesTest, KnobKeys) {
    // Each row sets a knob to `from`, sends one key and expects `to` and the number of OnChange
    // signals. V at 100 stays at 100 but still counts one turn; V with Ctrl or Alt leaves 40 alone
    // and counts none, even with Shift held as well.
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        TTsumami* knob;
        int from;
        int to;
        int turns;
    } cases[] = {
        {Qt::Key_V, Qt::NoModifier, form->TsumamiVol1, 100, 100, 1},
        {Qt::Key_V, Qt::NoModifier, form->TsumamiVol1, 40, 41, 1},
        {Qt::Key_V, Qt::ShiftModifier, form->TsumamiVol1, 0, 0, 1},
        {Qt::Key_V, Qt::ShiftModifier, form->TsumamiVol1, 40, 39, 1},
        {Qt::Key_V, Qt::ControlModifier, form->TsumamiVol1, 40, 40, 0},
        {Qt::Key_V, Qt::AltModifier, form->TsumamiVol1, 40, 40, 0},
        {Qt::Key_V, Qt::ShiftModifier | Qt::ControlModifier, form->TsumamiVol1, 40, 40, 0},
        {Qt::Key_B, Qt::NoModifier, form->TsumamiBright1, 27, 28, 1},
        {Qt::Key_C, Qt::ShiftModifier, form->TsumamiContrast1, 50, 49, 1},
        {Qt::Key_H, Qt::NoModifier, form->TsumamiHue1, 99, 100, 1},
        {Qt::Key_R, Qt::NoModifier, form->TsumamiRate1, 50, 51, 1},
        {Qt::Key_S, Qt::ShiftModifier, form->TsumamiSaturation1, 1, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString());
        c.knob->setPosition(c.from);
        // Made after setPosition, so that only signals caused by the key are counted.
        QSignalSpy changes(c.knob, &TTsumami::OnChange);
        // The key goes to the video area, not the knob: the keys must work without the knob having
        // the focus.
        QTest::keyClick(form->VideoWindow, Qt::Key(c.key), c.modifiers);
        EXPECT_EQ(c.knob->Position(), c.to);
        EXPECT_EQ(changes.count(), c.turns);
    }
}

TEST_F(ModesTest, TheWheelChangesNothing) {
    OpenClip();
    const qint64 volume = form->FilterGraph1->volume();
    // An angle delta of 120 is one notch of a common wheel, turned away from the user.
    QWheelEvent wheel(QPointF(50, 50), form->VideoWindow->mapToGlobal(QPointF(50, 50)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(form->VideoWindow, &wheel);
    // A plain QWidget ignores wheel events and passes them to its parent; accepted means that one
    // on the way took it.
    EXPECT_TRUE(wheel.isAccepted());
    EXPECT_EQ(form->FilterGraph1->volume(), volume);
}

// Over the controls too: the seek bar's thumb stays, the knobs stay.
TEST_F(ModesTest, TheWheelOverTheControlsChangesNothing) {
    OpenClip();
    form->ActionPlay1->trigger();
    // Paused, so that playback does not move the thumb while its position is being checked.
    ASSERT_TRUE(WaitForState(media::GraphState::Paused));
    form->DSTrackBar1->setMaximum(100);
    // Mid-range values leave room for a step either way; at an end, a wrong step could be cut off
    // and go unseen.
    form->DSTrackBar1->setValue(50);
    form->TsumamiVol1->setPosition(60);
    QWidget* const targets[] = {form->DSTrackBar1, form->TsumamiVol1, form->TsumamiRate1,
                                form->SpeedButtonPlay1, form->DigiLabel1};
    for (QWidget* target : targets) {
        SCOPED_TRACE(target->objectName().toStdString());
        // The turns do not cancel out: 120 - 120 + 360 leaves three notches up, so a control that
        // followed the wheel would not end where it began.
        for (const int delta : {120, -120, 360}) {
            const QPointF at = QRectF(target->rect()).center();
            QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(target, &wheel);
        }
        EXPECT_EQ(form->DSTrackBar1->value(), 50);
        EXPECT_EQ(form->TsumamiVol1->Position(), 60);
        // This knob is not set above; 50 is where it stands by itself.
        EXPECT_EQ(form->TsumamiRate1->Position(), 50);
        EXPECT_EQ(form->FilterGraph1->state(), media::GraphState::Paused);
    }
}

// With nothing open a close ends the program from full screen too: no window
// is left on screen, and the rectangle kept is the normal window's.
TEST_F(ModesTest, AClosingFullScreenWindowLeavesNoWindowBehind) {
    access->setFixedDisk(true);
    // Both rounds use the same form: closing hides it, and the show() below brings it back for the
    // second.
    for (const bool byWindowManager : {false, true}) {
        SCOPED_TRACE(byWindowManager ? "closed by the window manager" : "閉じる(&X)");
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        // Read once the window is exposed, since the window manager's frame is part of this
        // rectangle.
        const QRect normal = form->frameGeometry();
        form->ActionFullScreeen1->trigger();
        QWidget* fullScreen = form->VideoWindow->window();
        ASSERT_NE(fullScreen, form.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(fullScreen));
        // The window manager's close reaches the full-screen window itself, while the menu command
        // belongs to the form; both must end alike.
        if (byWindowManager)
            fullScreen->close();
        else
            form->FileExit1->trigger();
        for (QWidget* window : QApplication::topLevelWidgets())
            EXPECT_FALSE(window->isVisible()) << window->objectName().toStdString();
        EXPECT_EQ(form->VideoWindow->window(), form.get());
        EXPECT_EQ(access->restoreRect(), normal);
    }
}

// In full screen the panel lies inside the video area, whose pointer hides
// after a while; over the panel and its cover the pointer always shows.
TEST_F(ModesTest, InFullScreenThePointerShowsOverThePanelAndItsCover) {
    OpenClip();
    form->ActionFullScreeen1->trigger();
    MoveOver(form->VideoWindow, QPoint(40, 40));
    // The pointer must be hidden over the video first, or the checks below would pass without
    // testing anything.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return form->VideoWindow->cursor().shape() == Qt::BlankCursor; }, kBound));
    // A widget without a cursor of its own reports its parent's, so inside the video area these
    // would read as blank too.
    for (QWidget* over :
         {static_cast<QWidget*>(form->HidePanel1), static_cast<QWidget*>(form->DSTrackBar1),
          static_cast<QWidget*>(form->TsumamiVol1)})
        EXPECT_NE(over->cursor().shape(), Qt::BlankCursor) << over->objectName().toStdString();
    form->ActionFullScreeen1->trigger();
}

// Qt's own dialogs speak the program's language.
TEST_F(ModesTest, TheFontDialogsButtonsReadInJapanese) {
    QStringList texts;
    QString title;
    // Started before the trigger, which does not return until the dialog closes; the timer fires
    // in the dialog's own event loop.
    QTimer::singleShot(200, [&] {
        auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        for (QAbstractButton* button : dialog->findChild<QDialogButtonBox*>()->buttons())
            texts.append(button->text());
        dialog->reject();
    });
    form->menuFont1->trigger();
    EXPECT_EQ(title, "フォントの選択");
    // The order of a dialog's buttons depends on the platform, so only the texts are compared.
    texts.sort();
    EXPECT_EQ(texts, QStringList({"OK", "キャンセル", "適用"})) << texts.join('|').toStdString();
}

TEST_F(ModesTest, FontApplyThenCancelRestoresThePreviousFontAndTheDisplayStaysLime) {
    const QFont previous = form->font();
    // A family the dialog offers in bold.
    QString family;
    // A family without a bold style could not give back the bold font that the checks below look
    // for.
    for (const QString& candidate : QFontDatabase::families()) {
        if (QFontDatabase::styles(candidate).contains("Bold")) {
            family = candidate;
            break;
        }
    }
    ASSERT_FALSE(family.isEmpty());
    // Seven points larger than before, so that size as well as weight tells the chosen font from
    // the previous one: 9 becomes 16.
    QFont chosen(family, previous.pointSize() + 7, QFont::Bold);
    QFont seenAfterApply;
    QTimer::singleShot(200, [&] {
        auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->setCurrentFont(chosen);
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        buttons->button(QDialogButtonBox::Apply)->click();
        // Read while the dialog is still open: Apply acts at once, and the reject that follows
        // takes it back.
        seenAfterApply = form->font();
        dialog->reject();
    });
    form->menuFont1->trigger();
    EXPECT_TRUE(seenAfterApply.bold());
    EXPECT_EQ(seenAfterApply.pointSize(), chosen.pointSize());
    EXPECT_EQ(form->font(), previous);
    EXPECT_EQ(form->DigiLabel1->palette().color(QPalette::WindowText), QColor(0, 255, 0));

    // The second round accepts instead, so the font stays.
    QTimer::singleShot(200, [&] {
        auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->setCurrentFont(chosen);
        dialog->accept();
    });
    form->menuFont1->trigger();
    EXPECT_TRUE(form->font().bold());
    EXPECT_EQ(form->DigiLabel1->font().pointSize(), chosen.pointSize());
    // The display takes the new size but keeps its own colour.
    EXPECT_EQ(form->DigiLabel1->palette().color(QPalette::WindowText), QColor(0, 255, 0));
}

TEST_F(ModesTest, ThePointerHidesOverTheVideoAfterAWhileAndComesBackOnAMove) {
    MoveOver(form->VideoWindow, QPoint(40, 40));
    EXPECT_NE(form->VideoWindow->cursor().shape(), Qt::BlankCursor);
    // Five seconds without a move.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return form->VideoWindow->cursor().shape() == Qt::BlankCursor; }, kBound));
    // A single pixel is enough to bring the pointer back.
    MoveOver(form->VideoWindow, QPoint(41, 40));
    EXPECT_NE(form->VideoWindow->cursor().shape(), Qt::BlankCursor);
}

TEST_F(ModesTest, AlwaysOnTopFollowsItsCommand) {
    form->SpeedButtonTopMost1->click();
    EXPECT_TRUE(form->ActionTopMost1->isChecked());
    EXPECT_TRUE(form->SpeedButtonTopMost1->isChecked());
    EXPECT_TRUE(form->MenuTopMost1->isChecked());
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    // Qt hides a window when setWindowFlags changes its flags, so the form has to be on screen
    // again afterwards.
    EXPECT_TRUE(form->isVisible());
    // Switched on by the button and off by the menu: both work on the one state that the action
    // shows.
    form->MenuTopMost1->trigger();
    EXPECT_FALSE(form->ActionTopMost1->isChecked());
    EXPECT_FALSE(form->windowFlags() & Qt::WindowStaysOnTopHint);
}

} // namespace
