// Subtitle files given to the window: never opened as media of their own, they
// go with the medium they come with, or to the one that plays; the stream
// lines of the tooltip count them.

#include "FormFixture.h"

#include "fixtures.h"
#include "hang_watchdog.h"
#include "media/engine/MediaEngine.h"
#include "sound_server.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

using namespace namido;
using media::GraphState;
using test::fixture;

namespace {

// The tests give the window a movie and a subtitle file from a folder of their own, either by a
// drop or straight into the pending queue, and call openTimerTick() to work the queue off at once.
// They then compare the current file, the subtitle file the engine holds and the stream lines,
// where this text stands for a subtitle stream. The stream lines arrive later than the open, so
// they are polled.
const QString kTextLine = QStringLiteral("Text:UnKnown :Unknown");

class FormSubtitleTest : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        ASSERT_TRUE(media.isValid());
        movie = QDir(media.path()).filePath(QStringLiteral("movie.mkv"));
        ASSERT_TRUE(QFile::link(fixture(QStringLiteral("subtitles/plain.mkv")), movie));
        // The base name differs from the movie's on purpose: the file is not picked up when the
        // movie is opened alone, so it can only arrive by being given.
        subtitle = QDir(media.path()).filePath(QStringLiteral("other name.srt"));
        ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("subtitles/cues.srt")), subtitle));
    }
    // The stream lines come from an inspection in the background.
    bool StreamLinesEndWith(const QString& end) {
        return QTest::qWaitFor([&] { return access->mediaTypeInfo().endsWith(end); }, kBound);
    }

    // A folder apart from the fixtures, so that a test can put another subtitle file beside the
    // movie.
    QTemporaryDir media;
    QString movie;
    QString subtitle;
};

TEST_F(FormSubtitleTest, ASubtitleFileDroppedWithAMediumGoesWithIt) {
    // The subtitle file comes first in the drop, yet the queue holds the movie first, so the order
    // of the drop does not matter.
    access->dropFiles({subtitle, movie});
    EXPECT_EQ(access->pendingFiles(), QStringList({movie, subtitle}))
        << "queued with the medium, not handed to a copy of its own";
    access->openTimerTick();
    EXPECT_TRUE(access->pendingFiles().isEmpty());
    EXPECT_EQ(access->currentFile(), movie);
    EXPECT_EQ(form->FilterGraph1->subtitleFile(), subtitle);
    ASSERT_TRUE(WaitForState(GraphState::Playing));
    // The leading line break requires the text to be a line of its own after other stream lines.
    EXPECT_TRUE(StreamLinesEndWith(QStringLiteral("\r\n") + kTextLine))
        << access->mediaTypeInfo().toStdString();
}

TEST_F(FormSubtitleTest, ASubtitleFileAloneIsLoadedForTheMediumThatPlays) {
    Open(movie);
    ASSERT_TRUE(WaitForState(GraphState::Playing));
    EXPECT_TRUE(form->FilterGraph1->subtitleFile().isEmpty());
    // Without this wait the next check would pass merely because the inspection had not delivered
    // its lines yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !access->mediaTypeInfo().isEmpty(); }, kBound));
    EXPECT_FALSE(access->mediaTypeInfo().contains(kTextLine));
    access->dropFiles({subtitle});
    access->openTimerTick();
    EXPECT_EQ(access->currentFile(), movie);
    EXPECT_EQ(form->FilterGraph1->subtitleFile(), subtitle);
    EXPECT_EQ(form->FilterGraph1->state(), GraphState::Playing) << "it plays on";
    EXPECT_TRUE(StreamLinesEndWith(kTextLine));
}

TEST_F(FormSubtitleTest, ASubtitleFileAloneWithNothingOpenOpensNothing) {
    // Filled directly, without a drop, so that the tick meets a subtitle file while no medium is
    // open. It is taken from the queue and discarded.
    access->pendingFiles() = {subtitle};
    access->openTimerTick();
    EXPECT_TRUE(access->pendingFiles().isEmpty());
    EXPECT_FALSE(form->FilterGraph1->isActive());
    EXPECT_TRUE(access->currentFile().isEmpty());
}

TEST_F(FormSubtitleTest, TheSubtitleFileBesideTheMediumIsAStreamOfIt) {
    // The name is the movie's base name with a language code added, which is enough for it to be
    // found: the test never hands it to the window.
    ASSERT_TRUE(QFile::copy(subtitle, QDir(media.path()).filePath(QStringLiteral("movie.ja.srt"))));
    Open(movie);
    ASSERT_TRUE(WaitForState(GraphState::Playing));
    EXPECT_EQ(QFileInfo(form->FilterGraph1->subtitleFile()).fileName(),
              QStringLiteral("movie.ja.srt"));
    EXPECT_TRUE(StreamLinesEndWith(QStringLiteral("\r\n") + kTextLine));
}

// A medium with three subtitle tracks played to a sound server (whose clock
// stands still while paused): the next file from the queue, playing or
// paused, replaces it at once, and plays.
TEST_F(FormSubtitleTest, AMediumWithSeveralSubtitleTracksIsReplacedByTheNextFile) {
    test::SoundServer sound;
    ASSERT_TRUE(sound.isRunning()) << sound.problem().toStdString();
    for (const bool playing : {true, false}) {
        SCOPED_TRACE(playing ? "playing" : "paused");
        Open(fixture(QStringLiteral("subtitles/srt-srt-ass.mkv")));
        ASSERT_TRUE(WaitForState(GraphState::Playing));
        // Positions count in units of 100 ns, so this waits until one second has played and the
        // tracks are really running.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return form->FilterGraph1->currentPosition() >= 10'000'000; }, kBound));
        if (!playing) {
            // The same action that starts play pauses a medium that is playing.
            form->ActionPlay1->trigger();
            ASSERT_TRUE(WaitForState(GraphState::Paused));
        }
        {
            // The scope holds just the Open() call. If that call blocked this thread, no
            // qWaitFor() bound could end the test.
            const test::HangWatchdog watchdog("replacing a medium with three subtitle tracks",
                                              std::chrono::milliseconds(kBound));
            Open(movie);
        }
        EXPECT_EQ(access->currentFile(), movie);
        // Play is expected in both rounds: a pause of the old medium does not carry over to the
        // new one.
        EXPECT_TRUE(WaitForState(GraphState::Playing));
    }
}

} // namespace
