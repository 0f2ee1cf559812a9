// The repeat of a part with the L key, in the window on a real clip: A, then
// B, then clear; the part turning over and over in the picture, shaded on the
// seek bar and told on the picture; every way out (L, a seek outside, closing
// the medium); and リピート of the whole file while no part is set.

#include "FormFixture.h"

#include "controls/SeekBar.h"
#include "fixtures.h"
#include "media/engine/MediaEngine.h"
#include "media/output/VideoWindow.h"

#include <QAction>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace namido;
using media::GraphState;
using test::fixture;

namespace {

constexpr qint64 kSecond = 10'000'000;

class FormAbRepeatTest : public FormFixture {
protected:
    // clip.mkv (3 s) open and paused at its start.
    void OpenPaused() {
        Open(fixture("clip.mkv"));
        ASSERT_TRUE(WaitForState(GraphState::Playing));
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->DSTrackBar1->maximum() >= 5; }, kBound));
        form->ActionPlay1->trigger();
        ASSERT_TRUE(WaitForState(GraphState::Paused));
    }
    void PausedAt(qint64 position) {
        form->FilterGraph1->setPositions(position, std::nullopt);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return form->FilterGraph1->currentPosition() == position; }, kBound));
    }
    void PressL() {
        form->VideoWindow->setFocus();
        QTest::keyClick(form->VideoWindow, Qt::Key_L);
    }
    // The part from 1.0 s to 2.2 s, set with the key while paused at each end.
    void SetPart() {
        ASSERT_NO_FATAL_FAILURE(PausedAt(kSecond));
        PressL();
        ASSERT_NO_FATAL_FAILURE(PausedAt(22 * kSecond / 10));
        PressL();
        ASSERT_EQ(form->FilterGraph1->repeat(), std::pair(kSecond, 22 * kSecond / 10));
    }
    // The picture went back to the part's start `count` times while playing.
    bool TurnsSeen(int count) {
        int turns = 0;
        qint64 last = form->VideoWindow->frameTimestamp();
        return QTest::qWaitFor(
            [&] {
                const qint64 now = form->VideoWindow->frameTimestamp();
                if (now < last - kSecond / 2)
                    ++turns;
                last = now;
                return turns >= count;
            },
            kBound);
    }
};

TEST_F(FormAbRepeatTest, LSetsAThenBThenClears) {
    ASSERT_NO_FATAL_FAILURE(OpenPaused());
    ASSERT_NO_FATAL_FAILURE(PausedAt(kSecond));
    PressL();
    EXPECT_EQ(access->onPictureText(), QStringLiteral("A-B リピート: A 0:00:01"));
    EXPECT_EQ(form->DSTrackBar1->repeatFrom(), 1.0);
    EXPECT_FALSE(form->DSTrackBar1->repeatTo());
    EXPECT_FALSE(form->FilterGraph1->repeat());

    ASSERT_NO_FATAL_FAILURE(PausedAt(22 * kSecond / 10));
    PressL();
    EXPECT_EQ(access->onPictureText(), QStringLiteral("A-B リピート: 0:00:01 - 0:00:02"));
    EXPECT_EQ(form->FilterGraph1->repeat(), std::pair(kSecond, 22 * kSecond / 10));
    EXPECT_EQ(form->DSTrackBar1->repeatFrom(), 1.0);
    EXPECT_EQ(form->DSTrackBar1->repeatTo(), 2.2);
    // The part starts at once, and turns over and over.
    form->ActionPlay1->trigger();
    ASSERT_TRUE(TurnsSeen(2));
    EXPECT_LE(form->VideoWindow->frameTimestamp(), 22 * kSecond / 10);

    // Cleared, the file plays on to its end and stops there (no リピート).
    QSignalSpy completed(form->FilterGraph1, &media::MediaEngine::graphComplete);
    PressL();
    EXPECT_EQ(access->onPictureText(), QStringLiteral("A-B リピート解除"));
    EXPECT_FALSE(form->FilterGraph1->repeat());
    EXPECT_FALSE(form->DSTrackBar1->repeatFrom());
    ASSERT_TRUE(completed.wait(kBound));
    EXPECT_TRUE(WaitForState(GraphState::Stopped));
}

// B before A (after a seek back) gives the part between them; B right by A is
// no part, and A stays for a B further off.
TEST_F(FormAbRepeatTest, BMayComeBeforeAButNotRightByIt) {
    ASSERT_NO_FATAL_FAILURE(OpenPaused());
    ASSERT_NO_FATAL_FAILURE(PausedAt(2 * kSecond));
    PressL();
    ASSERT_NO_FATAL_FAILURE(PausedAt(2 * kSecond + kSecond / 10));
    PressL();
    EXPECT_EQ(access->onPictureText(), QStringLiteral("A-B リピート: 区間が短すぎます"));
    EXPECT_FALSE(form->FilterGraph1->repeat());
    ASSERT_NO_FATAL_FAILURE(PausedAt(kSecond / 2));
    PressL();
    EXPECT_EQ(form->FilterGraph1->repeat(), std::pair(kSecond / 2, 2 * kSecond));
}

TEST_F(FormAbRepeatTest, ASeekOutsideThePartOrClosingEndsIt) {
    ASSERT_NO_FATAL_FAILURE(OpenPaused());
    ASSERT_NO_FATAL_FAILURE(SetPart());
    // A release on the bar at its start: outside the part.
    form->DSTrackBar1->seekToPosition(0);
    EXPECT_FALSE(form->FilterGraph1->repeat());
    EXPECT_FALSE(form->DSTrackBar1->repeatFrom());
    EXPECT_EQ(access->onPictureText(), QStringLiteral("A-B リピート解除"));

    ASSERT_NO_FATAL_FAILURE(SetPart());
    access->closeMedia();
    EXPECT_FALSE(form->FilterGraph1->repeat());
    EXPECT_FALSE(form->DSTrackBar1->repeatFrom());
    // Opened again, L starts a new part: nothing of the old one is left.
    ASSERT_NO_FATAL_FAILURE(OpenPaused());
    ASSERT_NO_FATAL_FAILURE(PausedAt(kSecond));
    PressL();
    EXPECT_FALSE(form->FilterGraph1->repeat());
    EXPECT_EQ(form->DSTrackBar1->repeatFrom(), 1.0);
}

// With only A set, the end of the file is the end as ever: リピート starts
// the whole file again.
TEST_F(FormAbRepeatTest, RepeatStillRepeatsTheWholeFileWithoutAPart) {
    form->ActionLoop1->trigger();
    ASSERT_NO_FATAL_FAILURE(OpenPaused());
    ASSERT_NO_FATAL_FAILURE(PausedAt(2 * kSecond));
    PressL();
    QSignalSpy completed(form->FilterGraph1, &media::MediaEngine::graphComplete);
    form->ActionPlay1->trigger();
    ASSERT_TRUE(completed.wait(kBound));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return form->VideoWindow->frameTimestamp() < kSecond; }, kBound));
    EXPECT_EQ(form->FilterGraph1->state(), GraphState::Playing);
}

} // namespace
