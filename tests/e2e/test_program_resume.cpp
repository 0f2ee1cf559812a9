// The real program reopening a file where it was left: with the resume switch
// on (kept in its own state file) across a restart and through a second
// copy's hand-off; with the switch as it starts, off, from the beginning.

#include "MprisClient.h"
#include "ProgramSandbox.h"
#include "fixtures.h"
#include "unicode/ProgramStateFile.h"

#include <QDBusConnectionInterface>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Mpris = namido::test::MprisClient;
using namido::ProgramState;

constexpr qlonglong kSecondUs = 1'000'000;

class ProgramResumeTest : public namido::test::MprisProgramTest {
protected:
    void SetUp() override {
        MprisProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        clip = sandbox.path(QStringLiteral("timed.mp4"));
        ASSERT_TRUE(QFile::copy(namido::test::fixture("timed.mp4"), clip));
    }
    QString StateFile() const { return namido::StateFileBeside(sandbox.settingsFile()); }
    // The switch as the entry leaves it in the state file.
    void SwitchOn() {
        QFile file(StateFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"format": "namido3-state", "version": 1, "resumePlayback": true})");
    }
    std::optional<namido::ResumePlace> StoredPlace() const {
        QFile file(StateFile());
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return namido::ParseProgramState(file.readAll())
            .value_or(ProgramState())
            .resumePlace(clip, namido::IdentityOfFile(clip));
    }
    // The program started with `arguments`, on the bus, playing.
    void Start(const QStringList& arguments) {
        sandbox.start(arguments);
        ASSERT_TRUE(client.waitForPlayer());
        if (!arguments.isEmpty()) {
            ASSERT_TRUE(client.waitForStatus(QStringLiteral("Playing")));
        }
    }
    void LeaveAt(qlonglong seconds) {
        ASSERT_NO_FATAL_FAILURE(Start({clip}));
        client.setPosition(seconds * kSecondUs);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return client.position() >= (seconds * 2 - 1) * kSecondUs / 2; }, Mpris::kBound))
            << client.position();
    }
    // As the desktop's close: the medium closes, then the program ends.
    void Quit() {
        client.call(Mpris::kRoot, QStringLiteral("Quit"));
        ASSERT_TRUE(sandbox.process().waitForFinished(Mpris::kBound));
        ASSERT_EQ(sandbox.process().exitCode(), 0);
        // The bus forgets the player before the next copy takes its name.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !client.connection().interface()->isServiceRegistered(Mpris::kService); },
            Mpris::kBound));
    }
    // Where the first look at the open file finds it playing, in seconds.
    double PlayingAt() { return double(client.position()) / kSecondUs; }

    QString clip;
};

TEST_F(ProgramResumeTest, OnAFileReopensWhereItWasLeftAfterARestartAndAHandOff) {
    ASSERT_NO_FATAL_FAILURE(SwitchOn());
    ASSERT_NO_FATAL_FAILURE(LeaveAt(45));
    ASSERT_NO_FATAL_FAILURE(Quit());
    ASSERT_TRUE(StoredPlace());
    EXPECT_GE(StoredPlace()->position, 44 * 10'000'000LL);

    ASSERT_NO_FATAL_FAILURE(Start({clip}));
    EXPECT_GE(PlayingAt(), 44.0);
    ASSERT_NO_FATAL_FAILURE(Quit());

    // The running copy takes the file from a second one, through its queue.
    ASSERT_NO_FATAL_FAILURE(Start({}));
    QProcess second;
    second.setProcessEnvironment(sandbox.environment());
    second.start(sandbox.program(), {clip});
    ASSERT_TRUE(second.waitForFinished(Mpris::kBound));
    EXPECT_EQ(second.exitCode(), 0);
    ASSERT_TRUE(client.waitForStatus(QStringLiteral("Playing")));
    EXPECT_GE(PlayingAt(), 44.0);
}

TEST_F(ProgramResumeTest, OffAFileStartsFromTheBeginningAgain) {
    ASSERT_NO_FATAL_FAILURE(LeaveAt(45));
    ASSERT_NO_FATAL_FAILURE(Quit());
    EXPECT_FALSE(StoredPlace());

    ASSERT_NO_FATAL_FAILURE(Start({clip}));
    EXPECT_LT(PlayingAt(), 10.0);
}

} // namespace
