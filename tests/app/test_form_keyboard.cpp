// The main window with the keyboard alone: the Tab order, the focus marks, the
// knobs turned by keys (applied at once, as a mouse turn is) and seeking with
// the keys of the focused seek bar.

#include "FormFixture.h"

#include "app/KnobMaps.h"
#include "controls/SeekBar.h"
#include "controls/Tsumami.h"
#include "fixtures.h"
#include "media/engine/MediaEngine.h"
#include "media/output/VideoWindow.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

using namespace namido;
using media::GraphState;

namespace {

class KeyboardTest : public FormFixture {
protected:
    // A clip open and paused at its start: the seek bar knows its length and
    // takes the focus, nothing on screen moves.
    void OpenPaused(const QString& name, int minimumSteps) {
        Open(test::fixture(name));
        ASSERT_TRUE(WaitForState(GraphState::Playing));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return form->DSTrackBar1->maximum() >= minimumSteps; }, kBound));
        form->ActionPlay1->trigger();
        ASSERT_TRUE(WaitForState(GraphState::Paused));
        form->FilterGraph1->setPositions(0, std::nullopt);
        form->DSTrackBar1->setValue(0);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return std::abs(form->VideoWindow->frameTimestamp()) < 500'000; }, kBound));
    }
    // The keys a person presses, where the focus is.
    static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    QList<QWidget*> TabOrder() const {
        return {form->DSTrackBar1,        form->TsumamiVol1,    form->TsumamiRate1,
                form->TsumamiContrast1,   form->TsumamiBright1, form->TsumamiHue1,
                form->TsumamiSaturation1, form->SpeedButton4,   form->VideoWindow};
    }
    // Where the picture and the display are, once a seek has landed.
    bool WaitForPlace(qint64 seconds) {
        const qint64 target = seconds * 10'000'000;
        const QString time = FormatTime(seconds) + " / 0:02:00";
        return QTest::qWaitFor(
            [&] {
                return std::abs(form->VideoWindow->frameTimestamp() - target) <= 1'000'000 &&
                       form->DigiLabel1->text().startsWith(time);
            },
            kBound);
    }
};

TEST_F(KeyboardTest, TabWalksVideoSeekBarKnobsAndResetAndComesBack) {
    OpenPaused("clip.mp4", 5);
    form->VideoWindow->setFocus();
    for (QWidget* expected : TabOrder()) {
        Press(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected) << expected->objectName().toStdString();
    }
    Press(Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), form->SpeedButton4);

    // In full screen the controls lie in another window, in the same order.
    form->ActionFullScreeen1->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->VideoWindow->isActiveWindow(); }, kBound));
    form->VideoWindow->setFocus();
    for (QWidget* expected : TabOrder()) {
        Press(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected)
            << "full screen: " << expected->objectName().toStdString();
    }
    form->ActionFullScreeen1->trigger();
}

// Once Tab has moved the focus, each control shows that it has it, and stops
// showing it when the focus moves on.
TEST_F(KeyboardTest, TheFocusedControlShowsAMark) {
    OpenPaused("clip.mp4", 5);
    // The video area has the focus, but no mark until the keyboard moves it.
    form->VideoWindow->setFocus();
    QHash<QWidget*, QImage> unmarked;
    for (QWidget* control : TabOrder())
        unmarked[control] = control->grab().toImage();
    QWidget* previous = form->VideoWindow;
    for (QWidget* control : TabOrder()) {
        SCOPED_TRACE(control->objectName().toStdString());
        Press(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), control);
        EXPECT_NE(control->grab().toImage(), unmarked[control]) << "marked";
        EXPECT_EQ(previous->grab().toImage(), unmarked[previous]) << "the mark has gone";
        previous = control;
    }
}

// A knob key, and a key on a focused knob, turns the knob as a mouse step
// does: the engine takes the value at once and the volume is saved.
TEST_F(KeyboardTest, KnobKeysApplyAtOnce) {
    Open(test::fixture("clip.mp4"));
    ASSERT_TRUE(form->FilterGraph1->isActive());
    media::MediaEngine& engine = *form->FilterGraph1;
    const struct {
        const char* what;
        TTsumami* knob;
        QWidget* focus; // nullptr: the video area, where the letter keys act
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int from;
        int to;
        std::function<double()> engineValue;
        double expected;
    } cases[] = {
        {"Shift+V", form->TsumamiVol1, nullptr, Qt::Key_V, Qt::ShiftModifier, 100, 99,
         [&] { return engine.volume(); }, 9900},
        {"Down on the volume",
         form->TsumamiVol1,
         form->TsumamiVol1,
         Qt::Key_Down,
         {},
         99,
         98,
         [&] { return engine.volume(); },
         9800},
        {"R",
         form->TsumamiRate1,
         nullptr,
         Qt::Key_R,
         {},
         50,
         51,
         [&] { return engine.rate(); },
         RateFromPosition(51)},
        {"Page Up on the rate",
         form->TsumamiRate1,
         form->TsumamiRate1,
         Qt::Key_PageUp,
         {},
         51,
         61,
         [&] { return engine.rate(); },
         RateFromPosition(61)},
        {"Home on the contrast",
         form->TsumamiContrast1,
         form->TsumamiContrast1,
         Qt::Key_Home,
         {},
         50,
         0,
         [&] { return engine.contrast(); },
         0},
        {"End on the brightness",
         form->TsumamiBright1,
         form->TsumamiBright1,
         Qt::Key_End,
         {},
         27,
         100,
         [&] { return engine.brightness(); },
         10000},
        {"Left on the hue",
         form->TsumamiHue1,
         form->TsumamiHue1,
         Qt::Key_Left,
         {},
         50,
         49,
         [&] { return engine.hue(); },
         double(HueFromPosition(49))},
        {"Page Down on the saturation, held at 0",
         form->TsumamiSaturation1,
         form->TsumamiSaturation1,
         Qt::Key_PageDown,
         {},
         5,
         0,
         [&] { return engine.saturation(); },
         0},
        {"S",
         form->TsumamiSaturation1,
         nullptr,
         Qt::Key_S,
         {},
         0,
         1,
         [&] { return engine.saturation(); },
         double(SaturationFromPosition(1))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.knob->setPosition(c.from); // from code: nothing applied yet
        (c.focus ? c.focus : form->VideoWindow)->setFocus();
        Press(c.key, c.modifiers);
        EXPECT_EQ(c.knob->Position(), c.to);
        EXPECT_DOUBLE_EQ(c.engineValue(), c.expected);
    }
    QFile settings(access->settingsPath());
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_TRUE(settings.readAll().contains("VOL=98\r\n"));
}

// Keys that are not the knob's go on to the window: Ctrl+S stops, not a step.
TEST_F(KeyboardTest, AFocusedKnobLeavesOtherKeysToTheWindow) {
    Open(test::fixture("clip.mp4"));
    ASSERT_TRUE(WaitForState(GraphState::Playing));
    form->TsumamiRate1->setFocus();
    Press(Qt::Key_Up, Qt::ControlModifier);
    Press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(form->TsumamiRate1->Position(), 50);
    EXPECT_TRUE(WaitForState(GraphState::Paused)) << "the first stop pauses";
    Press(Qt::Key_V, Qt::ShiftModifier); // a knob key reaches the window from any knob
    EXPECT_EQ(form->TsumamiVol1->Position(), 99);
    EXPECT_EQ(form->TsumamiRate1->Position(), 50);
}

// The keys of the focused seek bar seek when they are released, and the
// picture and the display follow.
TEST_F(KeyboardTest, SeekBarKeysSeekAndThePictureAndDisplayFollow) {
    OpenPaused("timed.mp4", 200);
    form->DSTrackBar1->setFocus();
    for (int i = 0; i < 3; ++i)
        Press(Qt::Key_PageUp); // 10 steps of half a second each
    EXPECT_EQ(form->DSTrackBar1->value(), 30);
    EXPECT_TRUE(WaitForPlace(15)) << form->VideoWindow->frameTimestamp() << " "
                                  << form->DigiLabel1->text().toStdString();
    Press(Qt::Key_Right);
    EXPECT_EQ(form->DSTrackBar1->value(), 31);
    Press(Qt::Key_Home);
    EXPECT_TRUE(WaitForPlace(0)) << form->VideoWindow->frameTimestamp();
    EXPECT_EQ(form->FilterGraph1->state(), GraphState::Paused);
}

// A held key repeats: the thumb moves at each repeat, and the seek waits for
// the key to be let go or for the repeats to pause.
TEST_F(KeyboardTest, AHeldKeySeeksOnlyOnceItRests) {
    OpenPaused("timed.mp4", 200);
    form->DSTrackBar1->setFocus();
    const auto send = [&](QEvent::Type type, bool repeat) {
        QKeyEvent event(type, Qt::Key_PageUp, Qt::NoModifier, QString(), repeat);
        QApplication::sendEvent(form->DSTrackBar1, &event);
    };
    send(QEvent::KeyPress, false);
    for (int i = 0; i < 4; ++i) {
        send(QEvent::KeyRelease, true);
        send(QEvent::KeyPress, true);
    }
    EXPECT_EQ(form->DSTrackBar1->value(), 50);
    EXPECT_LT(form->FilterGraph1->currentPosition(), 10'000'000) << "nothing sought yet";
    // The repeats pause (the key is still down): the thumb's place is sought.
    EXPECT_TRUE(WaitForPlace(25)) << form->VideoWindow->frameTimestamp();
    send(QEvent::KeyRelease, false);
    QTest::qWait(2 * SeekBar::KeyPauseInterval);
    EXPECT_EQ(form->DSTrackBar1->value(), 50);
    EXPECT_TRUE(WaitForPlace(25));
}

} // namespace
