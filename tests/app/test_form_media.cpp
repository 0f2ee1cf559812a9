// Opening and closing media in the main window, on real clips: the open
// sequence, bad files, the close request, the transport, the time display and
// the knobs.

#include "FormFixture.h"

#include "controls/SeekBar.h"
#include "controls/TimeDisplayLabel.h"
#include "controls/Tsumami.h"
#include "fixtures.h"
#include "media/engine/MediaEngine.h"
#include "media/output/VideoWindow.h"
#include "unicode/wsFileOp.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

using namespace namido;
using media::GraphState;
using test::fixture;

namespace {

int LimePixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += c.green() > 150 && c.red() < 100 && c.blue() < 100;
        }
    }
    return count;
}

class FormMediaTest : public FormFixture {
protected:
    QString Display() const { return access->timeDisplay(); }
    // The folder the open dialog shows when it opens; it is closed again.
    QString OpenDialogFolder() {
        QString folder;
        WhileModal<QFileDialog>(
            [&](QFileDialog* dialog) { folder = dialog->directory().absolutePath(); },
            [&] { form->FileOpen1->trigger(); });
        return folder;
    }
};

// The queue's first tick comes as soon as the window shows, not half a second
// later: a file named on the command line opens at once.
class FormFirstShowTest : public FormFixture {
protected:
    void SetUp() override {
        MakeForm();
        access->fileOpenAccept(fixture("clip.mp4"));
        form->show();
    }
};

TEST_F(FormFirstShowTest, TheQueueIsDrainedAsSoonAsTheWindowShows) {
    // Later ticks an hour apart: only the first one can open the file.
    form->OpenTimer1->setInterval(3600 * 1000);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return access->currentFile() == fixture("clip.mp4"); }, kBound));
    EXPECT_TRUE(access->pendingFiles().isEmpty());
    EXPECT_TRUE(WaitForState(GraphState::Playing));
}

TEST_F(FormFirstShowTest, AQueueTimerStoppedBeforeTheFirstTickOpensNothing) {
    form->OpenTimer1->stop();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QCoreApplication::processEvents();
    EXPECT_EQ(access->pendingFiles(), QStringList{fixture("clip.mp4")});
    EXPECT_FALSE(form->FilterGraph1->isActive());
}

TEST_F(FormMediaTest, OpeningAClipPlaysItAndShowsItsTimesNameAndSize) {
    Open(fixture("clip.mp4"));
    EXPECT_TRUE(form->FilterGraph1->isActive());
    EXPECT_EQ(access->currentFile(), fixture("clip.mp4"));
    ASSERT_TRUE(WaitForState(GraphState::Playing));
    EXPECT_TRUE(form->ActionInfo1->isEnabled());
    EXPECT_TRUE(form->DSTrackBar1->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return access->videoWidth() > 0; }, kBound));
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->VideoWindow->hasFrame(); }, kBound));
    EXPECT_TRUE(Display().endsWith(" / 0:00:03\r\nclip.mp4\r\n320x240")) << Display().toStdString();
    EXPECT_EQ(form->DigiLabel1->text(), QString(Display()).remove('\r'));
    EXPECT_GT(LimePixels(form->DigiLabel1->grab().toImage()), 100);
    // After an open the knobs follow the engine: brightness 750 reads 27.
    EXPECT_EQ(form->TsumamiBright1->Position(), 27);
    EXPECT_EQ(form->TsumamiVol1->Position(), 100);
    EXPECT_TRUE(access->hint().startsWith(fixture("clip.mp4") + "\r\n"));

    form->close(); // a close with a medium open only closes the medium
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->FilterGraph1->isActive());
    EXPECT_FALSE(form->ActionInfo1->isEnabled());
    EXPECT_FALSE(form->DSTrackBar1->isEnabled());
    EXPECT_EQ(Display(), QString());
    EXPECT_EQ(access->hint(), QString());
    form->close();
    EXPECT_FALSE(form->isVisible());
}

// A file name too long for the display is cut with "…" at its end, at a
// character's boundary, and its extension still shows; no glyph is cut by the
// display's right edge.
TEST_F(FormMediaTest, ALongFileNameIsCutWithAnEllipsisKeepingItsExtension) {
    const QString name = QStringLiteral("夏休みに家族で海へ行ったときの長い長い記録映像です.mp4");
    const QString clip = temp.filePath(name);
    ASSERT_TRUE(QFile::link(fixture("clip.mp4"), clip));
    Open(clip);
    ASSERT_TRUE(WaitForState(GraphState::Playing));
    auto* display = qobject_cast<TimeDisplayLabel*>(form->DigiLabel1);
    ASSERT_NE(display, nullptr);
    ASSERT_TRUE(display->text().contains(name));
    const QString shown = display->shownLines().value(1);
    EXPECT_TRUE(shown.endsWith(QStringLiteral("….mp4"))) << shown.toStdString();
    EXPECT_TRUE(name.startsWith(shown.left(shown.size() - 5)));
    EXPECT_LE(display->fontMetrics().horizontalAdvance(shown), display->width());
    const QImage image = display->grab().toImage();
    EXPECT_EQ(LimePixels(image.copy(image.width() - 2, 0, 2, image.height())), 0);
}

// The open dialog starts in the folder of the file open, else of the last one
// opened, else in the user's videos folder: never in the folder the program
// was started from.
TEST_F(FormMediaTest, TheOpenDialogStartsWhereTheFilesAre) {
    const QString videos = temp.filePath("ビデオ");
    ASSERT_TRUE(QDir().mkpath(videos));
    ASSERT_TRUE(QDir().mkpath(temp.filePath("config")));
    QFile dirs(temp.filePath("config/user-dirs.dirs"));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_VIDEOS_DIR=\"" + QFile::encodeName(videos) + "\"\n");
    dirs.close();
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(temp.filePath("config")));
    const auto restore = qScopeGuard([&] {
        if (configHome.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", configHome);
    });
    ASSERT_TRUE(access->history().isEmpty());
    EXPECT_EQ(OpenDialogFolder(), videos);

    const QString elsewhere = temp.filePath("elsewhere/clip.mp4");
    ASSERT_TRUE(QDir().mkpath(temp.filePath("elsewhere")));
    ASSERT_TRUE(QFile::link(fixture("clip.mp4"), elsewhere));
    Open(elsewhere);
    EXPECT_EQ(OpenDialogFolder(), temp.filePath("elsewhere"));
    access->closeMedia();
    EXPECT_EQ(OpenDialogFolder(), temp.filePath("elsewhere"));
}

TEST_F(FormMediaTest, TheDisplayWhileOpening) {
    QString seen;
    QObject::connect(form->FilterGraph1, &media::MediaEngine::activated,
                     [&] { QTimer::singleShot(0, [&] { seen = Display(); }); });
    Open(fixture("clip.mkv"));
    EXPECT_EQ(seen, "0:00:00 / 0:00:00\r\nclip.mkv\r\n接続中...");
}

TEST_F(FormMediaTest, ContentTagsReachTheHint) {
    Open(fixture("tagged.ogg"));
    EXPECT_EQ(access->contentInfo(), "作者:作者の名前\r\nタイトル:テストの題名\r\n"
                                     "著作権:(c) 2026 Namido\r\n内容:説明の文\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !access->mediaTypeInfo().isEmpty(); }, kBound));
    EXPECT_EQ(access->hint(), fixture("tagged.ogg") + "\r\n" + access->contentInfo() +
                                  "Audio:UnKnown :Unknown, 44100 Hz, 0 Bits, 2 Ch");
}

// A damaged file's failure, reported again and again while its box is open,
// gives one box; once it is closed, a new failure shows again.
// An audio track's title is no title of the file: the hint's "タイトル:" line
// is the container's title, and there is none for a file without one.
TEST_F(FormMediaTest, TheHintsTitleIsTheFilesNotAnAudioTracks) {
    Open(fixture("titled-tracks.mkv"));
    EXPECT_FALSE(access->contentInfo().contains(QStringLiteral("タイトル:")))
        << access->contentInfo().toStdString();
    Open(fixture("titled-film.mkv"));
    EXPECT_TRUE(access->contentInfo().contains(QStringLiteral("タイトル:映画の題名\r\n")))
        << access->contentInfo().toStdString();
    EXPECT_FALSE(access->contentInfo().contains(QStringLiteral("440Hz")));
}

TEST_F(FormMediaTest, AFailureRepeatedWhileItsBoxIsOpenShowsOneBox) {
    ErrorBoxWatcher boxes;
    const QString failure =
        QStringLiteral("This file is invalid and cannot be played. ($8E040009).");
    for (int i = 0; i < 3; ++i)
        QMetaObject::invokeMethod(
            form->FilterGraph1,
            [this, failure] { emit form->FilterGraph1->playbackError(failure); },
            Qt::QueuedConnection);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.texts.isEmpty(); }, kBound));
    QTest::qWait(200);
    EXPECT_EQ(boxes.texts, QStringList({"ナミド3|" + failure}));
    emit form->FilterGraph1->playbackError(failure);
    EXPECT_EQ(boxes.texts.size(), 2);
}

TEST_F(FormMediaTest, AFileThatCannotPlayShowsOneErrorBoxAndTheNextOpenPlays) {
    for (const char* bad : {"random.avi", "truncated.mp4", "subtitles/text-only.mkv"}) {
        SCOPED_TRACE(bad);
        ErrorBoxWatcher boxes;
        // Through the event loop, as the queue timer does: the error escapes
        // the handler and the application shows it.
        access->fileOpenAccept(fixture(bad));
        QTimer::singleShot(0, form.get(), [this] { access->openTimerTick(); });
        QTest::qWait(300);
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_TRUE(boxes.texts.first().startsWith("ナミド3|"))
            << boxes.texts.first().toStdString();
        EXPECT_TRUE(boxes.texts.first().contains(" ($")) << boxes.texts.first().toStdString();
        EXPECT_TRUE(boxes.texts.first().endsWith(").")) << boxes.texts.first().toStdString();
        // Nothing recorded, the window usable.
        EXPECT_FALSE(access->history().contains(fixture(bad)));
        EXPECT_FALSE(form->DSTrackBar1->isEnabled());

        Open(fixture("clip.ogg"));
        EXPECT_TRUE(WaitForState(GraphState::Playing));
        EXPECT_EQ(boxes.texts.size(), 1);
    }
}

// A medium whose length GStreamer cannot read when it opens it plays: the
// display runs, the seek bar stands still as long as there is no length, and
// the display shows the length once it is known (at the latest at the end,
// where the window stops it at the start).
TEST_F(FormMediaTest, AMediumOfUnknownLengthPlaysAndShowsItsLengthOnceKnown) {
    for (const char* name : {"lengthless/h264.ts", "lengthless/hevc.ts", "lengthless/mpeg2.ts",
                             "lengthless/mpeg1.m1v"}) {
        SCOPED_TRACE(name);
        Open(fixture(name));
        ASSERT_TRUE(form->FilterGraph1->isDurationUnknown());
        ASSERT_TRUE(WaitForState(GraphState::Playing));
        EXPECT_TRUE(access->history().contains(fixture(name)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return Display().startsWith("0:00:02 / "); }, kBound))
            << Display().toStdString();
        if (form->FilterGraph1->isDurationUnknown()) {
            EXPECT_EQ(form->DSTrackBar1->maximum(), 0);
            EXPECT_EQ(form->DSTrackBar1->value(), 0);
        }
        ASSERT_TRUE(WaitForState(GraphState::Stopped));
        const QStringList times = Display().section('\n', 0, 0).trimmed().split(" / ");
        ASSERT_EQ(times.size(), 2) << Display().toStdString();
        EXPECT_EQ(times[0], "0:00:00");
        EXPECT_NE(times[1], "0:00:00") << "the length, known by now";
    }
}

TEST_F(FormMediaTest, PlayPausesAndStopPausesThenRewinds) {
    Open(fixture("clip.mp4"));
    ASSERT_TRUE(WaitForState(GraphState::Playing));
    form->ActionPlay1->trigger();
    EXPECT_TRUE(WaitForState(GraphState::Paused));
    EXPECT_FALSE(form->DSTrackBar1->timerRunning());
    form->ActionPlay1->trigger();
    EXPECT_TRUE(WaitForState(GraphState::Playing));
    EXPECT_TRUE(form->DSTrackBar1->timerRunning());
    QTest::qWait(700);

    form->ActionStop1->trigger(); // the first stop only pauses
    EXPECT_TRUE(WaitForState(GraphState::Paused));
    EXPECT_GT(form->FilterGraph1->currentPosition(), 0);
    form->ActionStop1->trigger(); // the second rewinds and stops
    EXPECT_TRUE(WaitForState(GraphState::Stopped));
    EXPECT_EQ(form->DSTrackBar1->value(), 0);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return form->FilterGraph1->currentPosition() == 0; }, kBound));
    EXPECT_TRUE(Display().startsWith("0:00:00 / 0:00:03\r\n"));
}

TEST_F(FormMediaTest, AtTheEndRepeatStartsAgainOtherwiseItStopsAtTheStart) {
    form->ActionLoop1->trigger();
    ASSERT_TRUE(form->SpeedButtonLoop1->isChecked());
    Open(fixture("short.mp4"));
    QSignalSpy completed(form->FilterGraph1, &media::MediaEngine::graphComplete);
    ASSERT_TRUE(completed.wait(kBound));
    EXPECT_EQ(form->FilterGraph1->state(), GraphState::Playing);
    ASSERT_TRUE(completed.wait(kBound)); // it played through once more
    EXPECT_EQ(form->FilterGraph1->state(), GraphState::Playing);

    form->ActionLoop1->trigger();
    ASSERT_TRUE(completed.wait(kBound));
    EXPECT_TRUE(WaitForState(GraphState::Stopped));
    EXPECT_EQ(form->DSTrackBar1->value(), 0);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return form->FilterGraph1->currentPosition() == 0; }, kBound));
}

TEST_F(FormMediaTest, AClipShorterThanOneStepLeavesTheBarAtZeroAndSeeksToTheStart) {
    Open(fixture("short.mp4"));
    // It plays to its end and, without repeat, stops at the start.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->DSTrackBar1->isEnabled(); }, kBound));
    QTest::qWait(600);
    ASSERT_TRUE(WaitForState(GraphState::Stopped));
    EXPECT_EQ(form->DSTrackBar1->maximum(), 0);
    form->FilterGraph1->setPositions(2'000'000, std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->FilterGraph1->currentPosition() > 0; }, kBound));
    QTest::mouseClick(form->DSTrackBar1, Qt::LeftButton, {}, QPoint(300, 10));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return form->FilterGraph1->currentPosition() == 0; }, kBound));
}

TEST_F(FormMediaTest, AReleaseHalfwayAlongTheBarSeeksToHalfTheLength) {
    Open(fixture("clip.mkv"));
    ASSERT_TRUE(WaitForState(GraphState::Playing));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->DSTrackBar1->maximum() == 6; }, kBound));
    form->ActionPlay1->trigger();
    ASSERT_TRUE(WaitForState(GraphState::Paused));
    form->DSTrackBar1->setValue(3); // the thumb moved from code seeks nothing yet
    QTest::mouseClick(form->DSTrackBar1, Qt::LeftButton, {},
                      form->DSTrackBar1->rect().center()); // release on the thumb
    const qint64 half = form->FilterGraph1->stopPosition() * 3 / 6;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return std::abs(form->FilterGraph1->currentPosition() - half) <= 400'000; }, kBound));
    // The frame shown is the one at the target, within one frame (40 ms).
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return std::abs(form->VideoWindow->frameTimestamp() - half) <= 400'000; }, kBound));
}

// A medium cut short on disk while it plays, then a click on the bar into the
// part that is gone: one error box with the failed read, and the next file
// from the queue opens and plays.
TEST_F(FormMediaTest, ASeekIntoThePartOfAMediumCutShortShowsTheErrorAndTheNextFileOpens) {
    QTemporaryDir folder;
    const QString copy = folder.filePath(QStringLiteral("cut.mp4"));
    ASSERT_TRUE(QFile::copy(fixture("timed.mp4"), copy));
    ErrorBoxWatcher boxes;
    Open(copy);
    ASSERT_TRUE(WaitForState(GraphState::Playing));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->DSTrackBar1->maximum() > 200; }, kBound));
    QFile file(copy);
    ASSERT_TRUE(file.resize(file.size() / 3));
    QTest::mouseClick(form->DSTrackBar1, Qt::LeftButton, {},
                      QPoint(form->DSTrackBar1->width() * 3 / 4, form->DSTrackBar1->height() / 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.texts.isEmpty(); }, kBound))
        << Display().toStdString();
    EXPECT_EQ(boxes.texts, QStringList({"ナミド3|Could not read from resource. ($8E030009)."}));

    Open(fixture("clip.ogg"));
    EXPECT_EQ(access->currentFile(), fixture("clip.ogg"));
    EXPECT_TRUE(WaitForState(GraphState::Playing));
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->FilterGraph1->currentPosition() > 0; }, kBound));
    EXPECT_EQ(boxes.texts.size(), 1);
}

// The display shows where a seek made while paused has landed, as the picture does.
TEST_F(FormMediaTest, ASeekWhilePausedShowsItsTimeOnceItHasLanded) {
    Open(fixture("timed.mp4"));
    ASSERT_TRUE(WaitForState(GraphState::Playing));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->DSTrackBar1->maximum() > 200; }, kBound));
    form->ActionPlay1->trigger();
    ASSERT_TRUE(WaitForState(GraphState::Paused));
    ASSERT_TRUE(form->DigiLabel1->text().startsWith("0:00:0")) << Display().toStdString();
    // A click three quarters along the bar: about 1:30 of the two minutes.
    QTest::mouseClick(form->DSTrackBar1, Qt::LeftButton, {},
                      QPoint(form->DSTrackBar1->width() * 3 / 4, form->DSTrackBar1->height() / 2));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return form->DigiLabel1->text().startsWith("0:01:"); }, kBound))
        << form->DigiLabel1->text().toStdString();
    EXPECT_EQ(form->FilterGraph1->state(), GraphState::Paused);
}

// No noise frozen behind a medium without pictures: the area is black, and
// the noise comes back once the medium is closed.
TEST_F(FormMediaTest, AnAudioOnlyFileShowsTheVideoAreaBlack) {
    auto nonBlack = [&] {
        const QImage area = form->VideoWindow->grab().toImage();
        int count = 0;
        for (int y = 0; y < area.height(); ++y) {
            for (int x = 0; x < area.width(); ++x)
                count += (area.pixel(x, y) & 0xFFFFFF) != 0;
        }
        return count;
    };
    access->openTimerTick();
    ASSERT_GT(nonBlack(), 1000) << "noise while nothing is open";
    Open(fixture("tone.wav"));
    ASSERT_TRUE(WaitForState(GraphState::Playing));
    EXPECT_EQ(nonBlack(), 0);
    form->close();
    access->openTimerTick();
    EXPECT_GT(nonBlack(), 1000);
}

// The nice value of each thread of this process.
QList<int> ThreadNiceValues() {
    QList<int> values;
    for (const QString& task :
         QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat("/proc/self/task/" + task + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue; // the thread has ended meanwhile
        // After the command name in parentheses: state is field 3, nice field 19.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        values.append(fields.value(16).toInt());
    }
    return values;
}

// Threads of GLib's pools, busy (named after their GStreamer task) or idle.
int PooledThreadCount() {
    int count = 0;
    for (const QString& task :
         QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm("/proc/self/task/" + task + "/comm");
        if (!comm.open(QIODevice::ReadOnly))
            continue;
        const QByteArray name = comm.readAll();
        count += name.contains(':') || name.contains("pool");
    }
    return count;
}

// The option's priority reaches every thread, also those GStreamer starts for
// a file opened after the option was turned on: GLib's thread pools start
// their threads with the priority of the first file's time.
TEST_F(FormMediaTest, HighPriorityReachesTheStreamingThreadsOfEachOpen) {
    Open(fixture("clip.mp4"));
    ASSERT_TRUE(WaitForState(GraphState::Playing));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->FilterGraph1->currentPosition() > 0; }, kBound));
    form->close();
    // The pool lets its idle threads go: the next file needs new ones.
    ASSERT_TRUE(QTest::qWaitFor([] { return PooledThreadCount() <= 2; }, 60000));
    const qsizetype threadsIdle = ThreadNiceValues().size();
    form->ActionPriority1->setChecked(true);
    Open(fixture("timed.mp4"));
    ASSERT_TRUE(WaitForState(GraphState::Playing));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->FilterGraph1->currentPosition() > 0; }, kBound));
    // The stream inspection runs beside the playback; its threads take the
    // priority once it is over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !access->mediaTypeInfo().isEmpty(); }, kBound));
    const QList<int> values = ThreadNiceValues();
    EXPECT_GT(values.size(), threadsIdle) << "the file's own streaming threads";
    QString listed;
    for (const int value : values)
        listed += QString::number(value) + ' ';
    EXPECT_EQ(values.count(-5), values.size()) << listed.toStdString();
    form->ActionPriority1->setChecked(false);
    form->close(); // back to normal for the tests that follow
}

TEST_F(FormMediaTest, KnobsReachTheEngine) {
    Open(fixture("clip.mp4"));
    ASSERT_TRUE(WaitForState(GraphState::Playing));
    form->TsumamiVol1->setPosition(30);
    emit form->TsumamiVol1->OnChange(form->TsumamiVol1);
    EXPECT_EQ(form->FilterGraph1->volume(), 3000);
    form->TsumamiRate1->setPosition(71);
    emit form->TsumamiRate1->OnChange(form->TsumamiRate1);
    EXPECT_DOUBLE_EQ(form->FilterGraph1->rate(), 2.0164);
    form->TsumamiHue1->setPosition(33);
    emit form->TsumamiHue1->OnChange(form->TsumamiHue1);
    EXPECT_EQ(form->FilterGraph1->hue(), -61);
    form->TsumamiBright1->setPosition(90);
    emit form->TsumamiBright1->OnChange(form->TsumamiBright1);
    EXPECT_EQ(form->FilterGraph1->brightness(), 8100);

    // Reset puts back the picture and the rate, not the volume.
    form->SpeedButton4->click();
    EXPECT_EQ(form->TsumamiBright1->Position(), 27);
    EXPECT_EQ(form->TsumamiHue1->Position(), 50);
    EXPECT_EQ(form->TsumamiRate1->Position(), 50);
    EXPECT_EQ(form->TsumamiVol1->Position(), 30);
    EXPECT_DOUBLE_EQ(form->FilterGraph1->rate(), 1.0);
}

TEST_F(FormMediaTest, ResetWithNothingOpenLeavesRateAndVolumeKnobs) {
    form->TsumamiRate1->setPosition(80);
    form->TsumamiVol1->setPosition(10);
    form->SpeedButton4->click();
    EXPECT_EQ(form->TsumamiRate1->Position(), 80);
    EXPECT_EQ(form->TsumamiVol1->Position(), 10);
    EXPECT_EQ(form->TsumamiBright1->Position(), 27);
    EXPECT_EQ(form->TsumamiSaturation1->Position(), 50);
}

int OpenDescriptors() {
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

// Each file played and replaced leaves nothing behind: a graph kept alive
// would keep its descriptors (a bus's and each buffer pool's wake-up pair)
// and its buffers, so that a long session, or a few hundred files handed over
// at once, runs the program out of descriptors and memory.
TEST_F(FormMediaTest, FileAfterFileHoldsNoMoreDescriptorsThanTheFirst) {
    const char* const clips[] = {"clip.mp4", "clip.mkv", "clip.avi"};
    const auto playEach = [&] {
        for (const char* clip : clips) {
            Open(fixture(clip));
            ASSERT_TRUE(WaitForState(GraphState::Playing)) << clip;
            ASSERT_TRUE(QTest::qWaitFor([&] { return form->VideoWindow->hasFrame(); }, kBound));
        }
    };
    ASSERT_NO_FATAL_FAILURE(playEach()); // what the first ones open once (the sound server, ...)
    const int afterFirstRound = OpenDescriptors();
    for (int round = 0; round < 3; ++round)
        ASSERT_NO_FATAL_FAILURE(playEach());
    // Nine more files: a graph lost per file shows as two descriptors or more each.
    EXPECT_LT(OpenDescriptors() - afterFirstRound, 6);
}

TEST_F(FormMediaTest, TheQueueOpensTheFirstAndSkipsMissingFiles) {
    access->pendingFiles() = {temp.filePath("gone.mp4")};
    access->openTimerTick();
    EXPECT_FALSE(form->FilterGraph1->isActive());
    EXPECT_TRUE(access->pendingFiles().isEmpty());

    access->fileOpenAccept(temp.filePath("missing.avi"));
    access->fileOpenAccept(temp.path()); // a folder
    EXPECT_TRUE(access->pendingFiles().isEmpty());
}

TEST_F(FormMediaTest, AnIfoFileGoesToTheDvdPathInAnyLetterCase) {
    // Not a DVD volume: rendered as a file it would fail with an error box;
    // the DVD path closes it silently.
    for (const char* name : {"video_ts.ifo", "VTS_01_0.IfO"}) {
        SCOPED_TRACE(name);
        const QString ifo = temp.filePath(name);
        QFile file(ifo);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a dvd");
        file.close();
        ErrorBoxWatcher boxes;
        Open(ifo);
        QTest::qWait(200);
        EXPECT_TRUE(boxes.texts.isEmpty());
        EXPECT_FALSE(form->FilterGraph1->isActive());
    }
}

TEST_F(FormMediaTest, NoiseWhileNothingIsOpen) {
    access->openTimerTick();
    const QImage first = access->idleBitmap().copy();
    access->openTimerTick();
    EXPECT_EQ(first.size(), QSize(400, 400));
    EXPECT_NE(first, access->idleBitmap());
}

} // namespace
