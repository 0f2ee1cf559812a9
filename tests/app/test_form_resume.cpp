// Resuming files where they were left: the switch, what is kept when a file
// closes or is replaced, what is forgotten, and the jump back when it opens
// again, also in a window made anew (a restart of the program).

#include "FormFixture.h"

#include "app/ResumeRules.h"
#include "controls/SeekBar.h"
#include "controls/TwoColumnMenu.h"
#include "fixtures.h"
#include "media/engine/MediaEngine.h"
#include "media/output/VideoWindow.h"
#include "unicode/ProgramStateFile.h"

#include "UnicodeTestSupport.h"

#include <QAction>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace namido;
using media::GraphState;
using test::fixture;

namespace {

constexpr qint64 kSecond = 10'000'000;

struct PlaceCase {
    const char* name;
    qint64 position;
    qint64 length;
    bool resumes;
};

class ResumePlaces : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(ResumePlaces, OnlyBetweenTheFirstHalfMinuteAndTheLastMinute) {
    EXPECT_EQ(IsResumePlace(GetParam().position, GetParam().length), GetParam().resumes);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ResumePlaces,
    ::testing::Values(PlaceCase{"Start", 0, 7200 * kSecond, false},
                      PlaceCase{"HalfMinute", 30 * kSecond, 7200 * kSecond, false},
                      PlaceCase{"JustAfterTheHalfMinute", 30 * kSecond + 1, 7200 * kSecond, true},
                      PlaceCase{"Middle", 3600 * kSecond, 7200 * kSecond, true},
                      PlaceCase{"JustBeforeTheLastMinute", 7140 * kSecond - 1, 7200 * kSecond,
                                true},
                      PlaceCase{"LastMinute", 7140 * kSecond, 7200 * kSecond, false},
                      PlaceCase{"End", 7200 * kSecond, 7200 * kSecond, false},
                      // Ninety seconds or less: no place is worth it.
                      PlaceCase{"ShortFile", 45 * kSecond, 90 * kSecond, false},
                      PlaceCase{"UnknownLength", 45 * kSecond, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

class FormResumeTest : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        access->setFixedDisk(true);
        // A copy of the two-minute clip of the test's own, which it may change.
        clip = temp.filePath(QStringLiteral("timed.mp4"));
        ASSERT_TRUE(QFile::copy(fixture("timed.mp4"), clip));
    }
    ProgramState& State() { return access->stateFile().state(); }
    // What the state file on disk holds.
    ProgramState Stored() const {
        return ParseProgramState(test::ReadFileBytes(StateFileBeside(SettingsFile())))
            .value_or(ProgramState());
    }
    std::optional<ResumePlace> StoredPlace() const {
        return Stored().resumePlace(clip, IdentityOfFile(clip));
    }
    void SwitchOn() {
        form->ActionResume1->trigger();
        ASSERT_TRUE(form->ActionResume1->isChecked());
    }
    // The clip open and paused at `seconds`.
    void LeaveAt(qint64 seconds) {
        Open(clip);
        ASSERT_TRUE(WaitForState(GraphState::Playing));
        form->ActionPlay1->trigger();
        ASSERT_TRUE(WaitForState(GraphState::Paused));
        form->FilterGraph1->setPositions(seconds * kSecond, std::nullopt);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return std::abs(form->FilterGraph1->currentPosition() - seconds * kSecond) <
                       kSecond / 2;
            },
            kBound));
    }
    // The program ends and starts again: a new window reads what the last left.
    void Restart() {
        form.reset();
        form = std::make_unique<TNamido1Form>();
        access = std::make_unique<FormTestAccess>(*form);
        access->setFixedDisk(true);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->OpenTimer1->stop();
    }
    // Opens the clip and tells where its first picture is, in seconds: the
    // preroll's, shown while the open waits for it, or the first after it.
    double FirstPictureAt() {
        const quint64 shownBefore = form->VideoWindow->framesShown();
        Open(clip);
        EXPECT_TRUE(WaitForState(GraphState::Playing));
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->VideoWindow->framesShown() > shownBefore; },
                                    kBound));
        return double(form->VideoWindow->frameTimestamp()) / kSecond;
    }

    QString clip;
};

TEST_F(FormResumeTest, TheSwitchIsOffAtFirstAndSitsAfterHighPriority) {
    EXPECT_FALSE(form->ActionResume1->isChecked());
    EXPECT_TRUE(form->ActionResume1->isCheckable());
    EXPECT_EQ(form->ActionResume1->text(), QStringLiteral("続きから再生(&E)"));
    const QList<QAction*> entries = form->PopupMenu1->entries();
    const qsizetype priority = entries.indexOf(form->ActionPriority1);
    ASSERT_GE(priority, 0);
    EXPECT_EQ(entries.value(priority + 1), form->ActionResume1);

    // Off, nothing is kept and the file starts from its beginning again.
    ASSERT_NO_FATAL_FAILURE(LeaveAt(45));
    access->closeMedia();
    EXPECT_TRUE(State().lists().resume.isEmpty());
    EXPECT_LT(FirstPictureAt(), 1.0);
}

TEST_F(FormResumeTest, AFileReopensWhereItWasLeftAfterARestart) {
    ASSERT_NO_FATAL_FAILURE(SwitchOn());
    EXPECT_TRUE(Stored().resumePlayback()) << "the switch itself is kept in the state file";
    ASSERT_NO_FATAL_FAILURE(LeaveAt(45));
    access->closeMedia();
    // Written as the file closes: the program may end right after.
    ASSERT_TRUE(StoredPlace());
    EXPECT_NEAR(double(StoredPlace()->position) / kSecond, 45, 0.5);

    ASSERT_NO_FATAL_FAILURE(Restart());
    EXPECT_TRUE(form->ActionResume1->isChecked());
    // The first picture shown is the one of the place, not of the start.
    EXPECT_NEAR(FirstPictureAt(), 45, 0.5);
    EXPECT_TRUE(access->onPictureText().contains(QStringLiteral("0:00:45")))
        << access->onPictureText().toStdString();
    EXPECT_TRUE(access->onPictureText().contains(QStringLiteral("Home")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->DSTrackBar1->value() >= 90; }, kBound));
    EXPECT_TRUE(form->DigiLabel1->text().startsWith(QStringLiteral("0:00:4")));
}

TEST_F(FormResumeTest, AFileReplacedByAnotherKeepsItsPlace) {
    ASSERT_NO_FATAL_FAILURE(SwitchOn());
    ASSERT_NO_FATAL_FAILURE(LeaveAt(50));
    Open(fixture("clip.mp4"));
    ASSERT_TRUE(WaitForState(GraphState::Playing));
    ASSERT_TRUE(StoredPlace());
    EXPECT_NEAR(double(StoredPlace()->position) / kSecond, 50, 0.5);
    // A file with no place of its own starts at its beginning and says nothing.
    EXPECT_LT(form->FilterGraph1->currentPosition(), 2 * kSecond);
    EXPECT_TRUE(access->onPictureText().isEmpty());
}

TEST_F(FormResumeTest, AFileChangedSinceStartsOver) {
    ASSERT_NO_FATAL_FAILURE(SwitchOn());
    ASSERT_NO_FATAL_FAILURE(LeaveAt(45));
    access->closeMedia();
    ASSERT_TRUE(StoredPlace());
    // Written again (same size, another time): another file.
    QFile file(clip);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(1),
                                 QFileDevice::FileModificationTime));
    file.close();
    EXPECT_LT(FirstPictureAt(), 1.0);
    EXPECT_TRUE(access->onPictureText().isEmpty());
}

// Left at the start, in the last minute or stopped (back at the start), a
// file has no place any more: the one kept before is forgotten.
TEST_F(FormResumeTest, LeftWhereResumingIsNotWorthItForgetsTheEarlierPlace) {
    ASSERT_NO_FATAL_FAILURE(SwitchOn());
    for (const qint64 seconds : {10, 100, -1}) {
        SCOPED_TRACE(seconds);
        State().rememberResumePlace(clip, IdentityOfFile(clip), {45 * kSecond, 0});
        ASSERT_NO_FATAL_FAILURE(LeaveAt(seconds < 0 ? 45 : seconds));
        if (seconds < 0) {
            form->ActionStop1->trigger(); // paused: rewinds and stops
            ASSERT_TRUE(WaitForState(GraphState::Stopped));
        }
        access->closeMedia();
        EXPECT_FALSE(State().resumePlace(clip, IdentityOfFile(clip)));
        EXPECT_FALSE(StoredPlace());
    }
}

// Played to its end, a file is forgotten even with the switch off.
TEST_F(FormResumeTest, AFilePlayedToItsEndIsForgotten) {
    State().rememberResumePlace(clip, IdentityOfFile(clip), {45 * kSecond, 0});
    access->saveState();
    ASSERT_TRUE(StoredPlace());
    ASSERT_NO_FATAL_FAILURE(LeaveAt(118));
    QSignalSpy completed(form->FilterGraph1, &media::MediaEngine::graphComplete);
    form->ActionPlay1->trigger();
    ASSERT_TRUE(completed.wait(kBound));
    EXPECT_FALSE(StoredPlace());
}

} // namespace
