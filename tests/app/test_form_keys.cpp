// The keys of the video area and the control panel on real files: each
// against where the engine's picture stands (its own timestamps), the frame
// steps across a key frame, the delays and where they are remembered, what
// the picture says after a key (and that a snapshot never holds it), and the
// keys left alone while a dialog has the keyboard; in full screen too.

#include "FormFixture.h"

#include "app/KeyTable.h"
#include "colours.h"
#include "controls/SeekBar.h"
#include "controls/Tsumami.h"
#include "fixtures.h"
#include "media/engine/MediaEngine.h"
#include "media/output/VideoWindow.h"
#include "sound_server.h"
#include "tools/SnapUnit.h"
#include "unicode/ProgramStateFile.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

using namespace namido;
using media::GraphState;
using test::fixture;

namespace {

constexpr qint64 kSecond = 10'000'000;

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class KeysTest : public FormFixture {
protected:
    // A file open and paused at `at`, the video area with the keyboard.
    void OpenPausedAt(const char* name, qint64 at) {
        Open(fixture(QString::fromUtf8(name)));
        ASSERT_TRUE(WaitForState(GraphState::Playing));
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->DSTrackBar1->maximum() > 0; }, kBound));
        form->ActionPlay1->trigger();
        ASSERT_TRUE(WaitForState(GraphState::Paused));
        form->FilterGraph1->setPositions(at, std::nullopt);
        ASSERT_TRUE(WaitForPicture(at));
        form->VideoWindow->setFocus();
    }
    // The picture shows the frame that runs across `at` (each file's frames
    // carry their own times; some begin a few milliseconds in).
    bool WaitForPicture(qint64 at) {
        return QTest::qWaitFor(
            [&] {
                const qint64 shown = form->VideoWindow->frameTimestamp();
                const qint64 frame = form->FilterGraph1->frameDuration().value_or(1);
                return shown >= 0 && shown <= at && at < shown + frame;
            },
            kBound);
    }
    static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    QString Message() const { return form->VideoWindow->message(); }
    // White letters in the top-left band of the video area, as it is on screen.
    int MessagePixels() const {
        const QImage shown = form->VideoWindow->grab().toImage();
        int white = 0;
        for (int y = 0; y < shown.height() / 4; ++y)
            for (int x = 0; x < shown.width() / 2; ++x)
                white += shown.pixel(x, y) == qRgb(255, 255, 255);
        return white;
    }
};

// timed.mp4: two minutes, ten frames a second.
TEST_F(KeysTest, ArrowsAndHomeSeekTheirAmountsAndSayWhereTheyWent) {
    OpenPausedAt("timed.mp4", 60 * kSecond);
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        qint64 seconds;
        const char* message;
    } presses[] = {
        {Qt::Key_Right, Qt::NoModifier, 65, "0:01:05 / 0:02:00"},
        {Qt::Key_Left, Qt::NoModifier, 60, "0:01:00 / 0:02:00"},
        {Qt::Key_Right, Qt::ShiftModifier, 61, "0:01:01 / 0:02:00"},
        {Qt::Key_Left, Qt::ShiftModifier, 60, "0:01:00 / 0:02:00"},
        {Qt::Key_Right, Qt::ControlModifier, 90, "0:01:30 / 0:02:00"},
        {Qt::Key_Left, Qt::ControlModifier, 60, "0:01:00 / 0:02:00"},
        {Qt::Key_Home, Qt::NoModifier, 0, "0:00:00 / 0:02:00"},
        {Qt::Key_Left, Qt::NoModifier, 0, "0:00:00 / 0:02:00"}, // not before the start
    };
    for (const auto& p : presses) {
        SCOPED_TRACE(p.message);
        Press(p.key, p.modifiers);
        EXPECT_EQ(Message(), QString::fromUtf8(p.message));
        EXPECT_TRUE(WaitForPicture(p.seconds * kSecond)) << form->VideoWindow->frameTimestamp();
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return form->DSTrackBar1->value() == p.seconds * 2; }, kBound))
            << "the thumb follows: " << form->DSTrackBar1->value();
        EXPECT_EQ(form->FilterGraph1->state(), GraphState::Paused);
    }
    // Presses faster than the seeks land add up.
    for (int i = 0; i < 4; ++i)
        Press(Qt::Key_Right);
    EXPECT_TRUE(WaitForPicture(20 * kSecond)) << form->VideoWindow->frameTimestamp();
    // And from the control panel: a knob, the reset button.
    form->TsumamiHue1->setFocus();
    Press(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_TRUE(WaitForPicture(21 * kSecond));
    // A focused button's arrows move the focus, as everywhere; Home is not
    // a button's.
    form->SpeedButton4->setFocus();
    Press(Qt::Key_Home);
    EXPECT_TRUE(WaitForPicture(0));
}

TEST_F(KeysTest, SpacePlaysAndPausesOnTheVideoAreaAndPressesAFocusedButton) {
    OpenPausedAt("clip.mp4", 0);
    Press(Qt::Key_Space);
    EXPECT_EQ(form->FilterGraph1->state(), GraphState::Playing);
    EXPECT_TRUE(form->DSTrackBar1->timerRunning());
    Press(Qt::Key_Space);
    EXPECT_EQ(form->FilterGraph1->state(), GraphState::Paused);
    form->TsumamiRate1->setPosition(70);
    form->SpeedButton4->setFocus();
    Press(Qt::Key_Space);
    EXPECT_EQ(form->TsumamiRate1->Position(), 50) << "the reset button, pressed";
    EXPECT_EQ(form->FilterGraph1->state(), GraphState::Paused);
}

// longgop.mp4: 25 frames a second, key frames at 0, 4 and 8 s only.
TEST_F(KeysTest, CommaAndPeriodStepOneFrameAcrossAKeyFrame) {
    constexpr qint64 kFrame = kSecond / 25;
    OpenPausedAt("longgop.mp4", 101 * kFrame);
    for (const qint64 frame : {100, 99, 98}) {
        Press(Qt::Key_Comma);
        EXPECT_TRUE(WaitForPicture(frame * kFrame))
            << frame << ": " << form->VideoWindow->frameTimestamp();
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return Message() == "0:00:03:23 / 0:00:10"; }, kBound))
        << Message().toStdString();
    Press(Qt::Key_Period);
    Press(Qt::Key_Period);
    EXPECT_TRUE(WaitForPicture(100 * kFrame));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Message() == "0:00:04:00 / 0:00:10"; }, kBound))
        << Message().toStdString();
    EXPECT_EQ(form->FilterGraph1->state(), GraphState::Paused);

    // Playing, the first press stops the picture where it is.
    Press(Qt::Key_Space);
    ASSERT_TRUE(WaitForState(GraphState::Playing));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->VideoWindow->frameTimestamp() > 100 * kFrame; },
                                kBound));
    const QString before = Message();
    Press(Qt::Key_Comma);
    EXPECT_TRUE(WaitForState(GraphState::Paused));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Message() != before && Message().endsWith(" / 0:00:10"); }, kBound))
        << "the frame it stopped on, once it has: " << Message().toStdString();
    const qint64 stopped = form->VideoWindow->frameTimestamp();
    Press(Qt::Key_Comma);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return form->VideoWindow->frameTimestamp() == stopped - kFrame; }, kBound))
        << "stopped at " << stopped << ", shows " << form->VideoWindow->frameTimestamp();
}

TEST_F(KeysTest, DelayKeysStepBy50MsAndResetAndSaySo) {
    OpenPausedAt("subtitles/srt.mkv", kSecond);
    media::MediaEngine& engine = *form->FilterGraph1;
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int sound;
        int subtitles;
        const char* message;
    } presses[] = {
        {Qt::Key_D, Qt::NoModifier, 50, 0, "音声の遅れ +50 ms"},
        {Qt::Key_D, Qt::NoModifier, 100, 0, "音声の遅れ +100 ms"},
        {Qt::Key_D, Qt::NoModifier, 150, 0, "音声の遅れ +150 ms"},
        {Qt::Key_D, Qt::ShiftModifier, 100, 0, "音声の遅れ +100 ms"},
        {Qt::Key_D, Qt::ControlModifier, 0, 0, "音声の遅れ 0 ms"},
        {Qt::Key_D, Qt::ShiftModifier, -50, 0, "音声の遅れ -50 ms"},
        {Qt::Key_Z, Qt::ShiftModifier, -50, -50, "字幕の遅れ -50 ms"},
        {Qt::Key_Z, Qt::ShiftModifier, -50, -100, "字幕の遅れ -100 ms"},
        {Qt::Key_Z, Qt::NoModifier, -50, -50, "字幕の遅れ -50 ms"},
        {Qt::Key_Z, Qt::ControlModifier, -50, 0, "字幕の遅れ 0 ms"},
        {Qt::Key_Z, Qt::NoModifier, -50, 50, "字幕の遅れ +50 ms"},
    };
    for (const auto& p : presses) {
        SCOPED_TRACE(p.message);
        Press(p.key, p.modifiers);
        EXPECT_EQ(engine.audioDelay(), p.sound);
        EXPECT_EQ(engine.subtitleDelay(), p.subtitles);
        EXPECT_EQ(Message(), QString::fromUtf8(p.message));
    }
    EXPECT_EQ(engine.state(), GraphState::Paused);
    EXPECT_TRUE(WaitForPicture(kSecond)) << "the picture stays";
}

// A subtitle file made for another cut is off for that file alone: its delay
// comes back with it, also in the next run, and leaves other files alone. The
// settings file is not touched by it.
TEST_F(KeysTest, TheSubtitleDelayIsRememberedForItsFile) {
    access->setFixedDisk(true);
    const QString withDelay = fixture("subtitles/srt.mkv");
    OpenPausedAt("subtitles/srt.mkv", kSecond);
    for (int i = 0; i < 10; ++i)
        Press(Qt::Key_Z, Qt::ShiftModifier);
    EXPECT_EQ(form->FilterGraph1->subtitleDelay(), -500);
    EXPECT_EQ(Message(), "字幕の遅れ -500 ms");
    Open(fixture("subtitles/ass.mkv"));
    EXPECT_EQ(form->FilterGraph1->subtitleDelay(), 0) << "another file";
    Open(withDelay);
    EXPECT_EQ(form->FilterGraph1->subtitleDelay(), -500);
    ASSERT_FALSE(access->closeQuery()); // closes the file
    ASSERT_TRUE(access->closeQuery());  // then the window, saving
    EXPECT_FALSE(ReadAll(SettingsFile()).contains("-500"));

    // The next run, with the state file the last one left (the settings
    // file too, as a run finds them).
    form.reset();
    form = std::make_unique<TNamido1Form>();
    access = std::make_unique<FormTestAccess>(*form);
    access->setFixedDisk(true);
    Open(withDelay);
    EXPECT_EQ(form->FilterGraph1->subtitleDelay(), -500) << "the next run";
}

// The headset lags by 200 ms, the speakers do not: each output keeps its own
// sound delay, in a sound server of the test's own with both.
class SoundOutputKeysTest : public KeysTest {
protected:
    void SetUp() override {
        server = std::make_unique<test::SoundServer>(QStringList{"speakers", "headset"});
        ASSERT_TRUE(server->isRunning());
        KeysTest::SetUp();
    }
    void TearDown() override {
        KeysTest::TearDown();
        server.reset();
    }
    bool WaitForOutput(const char* name) {
        return QTest::qWaitFor(
            [&] { return form->FilterGraph1->audioOutputDevice() == QLatin1String(name); }, kBound);
    }
    std::unique_ptr<test::SoundServer> server;
};

TEST_F(SoundOutputKeysTest, EachOutputKeepsItsOwnSoundDelay) {
    Open(fixture("timed.mp4"));
    ASSERT_TRUE(WaitForState(GraphState::Playing));
    ASSERT_TRUE(WaitForOutput("speakers"));
    form->VideoWindow->setFocus();
    ASSERT_TRUE(server->moveStreamsTo("headset"));
    ASSERT_TRUE(WaitForOutput("headset"));
    for (int i = 0; i < 4; ++i)
        Press(Qt::Key_D);
    EXPECT_EQ(form->FilterGraph1->audioDelay(), 200);
    EXPECT_EQ(Message(), "音声の遅れ +200 ms");

    ASSERT_TRUE(server->moveStreamsTo("speakers"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->FilterGraph1->audioDelay() == 0; }, kBound))
        << "the speakers' own";
    ASSERT_TRUE(server->moveStreamsTo("headset"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->FilterGraph1->audioDelay() == 200; }, kBound))
        << "the headset's again";

    // The next file opens on the output the server plays to.
    ASSERT_TRUE(server->setDefaultOutput("speakers"));
    Open(fixture("clip.mp4"));
    ASSERT_TRUE(WaitForOutput("speakers"));
    EXPECT_EQ(form->FilterGraph1->audioDelay(), 0);
    ASSERT_TRUE(server->setDefaultOutput("headset"));
    Open(fixture("timed.mp4"));
    ASSERT_TRUE(WaitForOutput("headset"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->FilterGraph1->audioDelay() == 200; }, kBound));
    EXPECT_EQ(access->stateFile().state().soundDelayMs("headset"), 200);
    EXPECT_EQ(access->stateFile().state().soundDelayMs("speakers"), 0);
}

// What a key did is written over the picture for two seconds, then goes; a
// snapshot, taken from the frame itself, never holds it.
TEST_F(KeysTest, TheMessageShowsForTwoSecondsAndNeverInASnapshot) {
    form->ActionSM1->setChecked(true);
    OpenPausedAt("colours.mkv", 0);
    ASSERT_EQ(MessagePixels(), 0) << "nothing written before a key";
    Press(Qt::Key_D);
    QElapsedTimer shown;
    shown.start();
    EXPECT_GT(MessagePixels(), 50);

    form->ActionSnap1->trigger();
    TSnapForm1* snap = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<TSnapForm1*>(widget); found && found->isVisible())
            snap = found;
    }
    ASSERT_NE(snap, nullptr);
    EXPECT_TRUE(test::hasTheQuadrantColours(snap->Picture()));
    const QImage picture = snap->Picture();
    for (int y = 0; y < picture.height() / 4; ++y)
        for (int x = 0; x < picture.width() / 2; ++x)
            ASSERT_TRUE(test::nearColour(picture.pixel(x, y), test::kColourQuadrants[0].colour))
                << "the snapshot's top left at " << x << "," << y;

    EXPECT_TRUE(QTest::qWaitFor([&] { return MessagePixels() == 0; }, kBound));
    EXPECT_GE(shown.elapsed(), 1900) << "shown for two seconds";
    EXPECT_TRUE(Message().isEmpty());
}

// Keys typed into a dialog are the dialog's: with the font dialog open, its
// text fields take them and the medium does not move.
TEST_F(KeysTest, KeysTypedIntoADialogLeaveTheMediumAlone) {
    OpenPausedAt("timed.mp4", 10 * kSecond);
    QString typed;
    QTimer::singleShot(0, [&] {
        // Whether it came is the next line's question.
        (void)QTest::qWaitFor(
            [] { return qobject_cast<QFontDialog*>(QApplication::activeModalWidget()); }, kBound);
        auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // The sample text, which takes any letter (the family and style
        // fields are read-only, the size takes digits).
        QLineEdit* field = nullptr;
        for (QLineEdit* edit : dialog->findChildren<QLineEdit*>()) {
            if (!edit->isReadOnly() && !edit->validator())
                field = edit;
        }
        if (field) {
            field->clear();
            for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Right, Qt::Key_Home, Qt::Key_D,
                                      Qt::Key_Z, Qt::Key_Comma, Qt::Key_Period})
                QTest::keyClick(field, key);
            typed = field->text();
        }
        dialog->reject();
    });
    form->menuFont1->trigger();
    EXPECT_EQ(typed, "dz,. ") << "typed into the dialog's text field (Home went to its start)";
    EXPECT_EQ(form->FilterGraph1->state(), GraphState::Paused);
    EXPECT_EQ(form->FilterGraph1->audioDelay(), 0);
    EXPECT_EQ(form->FilterGraph1->subtitleDelay(), 0);
    QTest::qWait(200); // a seek asked would land by now
    EXPECT_TRUE(WaitForPicture(10 * kSecond));
    EXPECT_TRUE(Message().isEmpty());
}

// The focused seek bar keeps its keys: Right moves the thumb one step (half
// a second), not five seconds.
TEST_F(KeysTest, TheFocusedSeekBarKeepsItsArrowsAndHome) {
    OpenPausedAt("timed.mp4", 10 * kSecond);
    form->DSTrackBar1->setValue(20);
    form->DSTrackBar1->setFocus();
    Press(Qt::Key_Right);
    EXPECT_EQ(form->DSTrackBar1->value(), 21);
    EXPECT_TRUE(WaitForPicture(105 * kSecond / 10)) << form->VideoWindow->frameTimestamp();
    EXPECT_TRUE(Message().isEmpty()) << "the bar's own move";
    Press(Qt::Key_D); // not the bar's: the window's
    EXPECT_EQ(form->FilterGraph1->audioDelay(), 50);
}

TEST_F(KeysTest, InFullScreenTheKeysActAndTheMessageShowsOnTheScreensArea) {
    OpenPausedAt("timed.mp4", 10 * kSecond);
    form->ActionFullScreeen1->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->VideoWindow->isActiveWindow(); }, kBound));
    form->VideoWindow->setFocus();
    const int windowed = form->VideoWindow->messageRect().height();
    Press(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(Message(), "0:00:40 / 0:02:00");
    EXPECT_TRUE(WaitForPicture(40 * kSecond));
    EXPECT_GT(MessagePixels(), 50);
    EXPECT_GT(form->VideoWindow->messageRect().height(), windowed)
        << "drawn for the full screen's size";
    form->TsumamiVol1->setFocus(); // the panel lies in the video area there
    Press(Qt::Key_Home);
    EXPECT_EQ(form->TsumamiVol1->Position(), 0) << "a focused knob's Home is its own";
    form->SpeedButton4->setFocus();
    Press(Qt::Key_Home);
    EXPECT_TRUE(WaitForPicture(0));
    form->ActionFullScreeen1->trigger();
}

// With nothing open the keys have nothing to move and say nothing.
TEST_F(KeysTest, WithNothingOpenTheKeysDoNothing) {
    form->VideoWindow->setFocus();
    for (const Qt::Key key :
         {Qt::Key_Right, Qt::Key_Home, Qt::Key_Comma, Qt::Key_Period, Qt::Key_D, Qt::Key_Z})
        Press(key);
    EXPECT_FALSE(form->FilterGraph1->isActive());
    EXPECT_TRUE(Message().isEmpty());
}

} // namespace
