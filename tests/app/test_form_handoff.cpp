// The running copy takes files from second copies of the real program: started
// by hand, by a drop, or by the open queue.

#include "FormTestAccess.h"

#include "app/HandOff.h"
#include "fixtures.h"
#include "media/engine/MediaEngine.h"
#include "platform/SingleInstance.h"
#include "unicode/NativePaths.h"
#include "unicode/wsFileOp.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace namido;

namespace {

constexpr int kBound = 30000;

QStringList Sorted(QStringList list) {
    list.sort();
    return list;
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class HandOffTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        // A desktop session of this test's own: its own hand-off socket.
        QDir(temp.path()).mkdir("runtime");
        QFile::setPermissions(temp.filePath("runtime"), QFileDevice::ReadOwner |
                                                            QFileDevice::WriteOwner |
                                                            QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(temp.filePath("runtime")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(temp.filePath("data")));
        QFile::remove(ChangeFileExtW(ParamStrW(0), ".ini"));

        instance = std::make_unique<SingleInstance>();
        ASSERT_TRUE(instance->tryBecomePrimary());
        form = std::make_unique<TNamido1Form>();
        ConnectHandOff(*instance, *form);
        access = std::make_unique<FormTestAccess>(*form);
        access->setProgramPath(Program());
        form->OpenTimer1->stop(); // the queue is looked at, not drained
    }
    void TearDown() override {
        form.reset();
        instance.reset();
        test::removeTree(NativeFromPath(temp.path())); // names that are not UTF-8 too
        QFile::remove(ChangeFileExtW(ParamStrW(0), ".ini"));
    }
    static QString Program() { return test::binaryDir() + "/src/app/namido3"; }
    QString MakeFile(const QString& relative) {
        const QString path = temp.filePath(relative);
        QDir().mkpath(ExtractFileDirW(path));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("x");
        return path;
    }
    // Runs a second copy and waits for it to end; true when it ended by itself.
    bool RunSecondCopy(const QStringList& arguments, const QString& folder) {
        QProcess copy;
        copy.setWorkingDirectory(folder);
        copy.start(Program(), arguments);
        const bool ended =
            QTest::qWaitFor([&] { return copy.state() == QProcess::NotRunning; }, kBound);
        return ended && copy.exitStatus() == QProcess::NormalExit && copy.exitCode() == 0;
    }

    QTemporaryDir temp;
    std::unique_ptr<SingleInstance> instance;
    std::unique_ptr<TNamido1Form> form;
    std::unique_ptr<FormTestAccess> access;
};

TEST_F(HandOffTest, ASecondCopyHandsOverItsFilesInOrderAndEnds) {
    const QString a = MakeFile("a.mp4");
    const QString b = MakeFile("sub/b c.mkv");
    const QString c = MakeFile("日本語 & more.avi");
    // b is named relative to the second copy's own folder.
    ASSERT_TRUE(RunSecondCopy({a, "b c.mkv", c}, temp.filePath("sub")));
    EXPECT_EQ(access->pendingFiles(), QStringList({a, b, c}));
}

TEST_F(HandOffTest, AMissingFileIsDroppedAndTheOthersArrive) {
    const QString good = MakeFile("good.mp4");
    ASSERT_TRUE(RunSecondCopy({temp.filePath("missing.mp4"), good, temp.path()}, temp.path()));
    EXPECT_EQ(access->pendingFiles(), QStringList({good}));
}

TEST_F(HandOffTest, ALongPathArrivesWhole) {
    const QString deep = MakeFile(QString(120, 'd') + "/" + QString(150, 'e') + ".mp4");
    ASSERT_GT(deep.size(), 260);
    ASSERT_TRUE(RunSecondCopy({deep}, temp.path()));
    EXPECT_EQ(access->pendingFiles(), QStringList({deep}));
}

TEST_F(HandOffTest, ADropQueuesTheFirstAndHandsTheOthersToNewCopies) {
    const QString first = MakeFile("one.mp4");
    const QString second = MakeFile("two.mp4");
    const QString third = MakeFile("three.mp4");
    access->dropFiles({first, second, temp.path(), third});
    ASSERT_EQ(access->pendingFiles().first(), first);
    // The new copies hand their files back to this window.
    ASSERT_TRUE(QTest::qWaitFor([&] { return access->pendingFiles().size() == 3; }, kBound));
    QStringList arrived = access->pendingFiles().mid(1);
    arrived.sort();
    EXPECT_EQ(arrived, QStringList({third, second}));
}

TEST_F(HandOffTest, TheQueueOpensTheFirstFileAndKeepsTheRestForLaterTicks) {
    access->pendingFiles() = {test::fixture("clip.mp4"), test::fixture("clip.ogg")};
    access->openTimerTick();
    EXPECT_EQ(access->currentFile(), test::fixture("clip.mp4"));
    // The second file waits to be opened at the next tick.
    EXPECT_EQ(access->pendingFiles(), QStringList({test::fixture("clip.ogg")}));
    access->openTimerTick();
    EXPECT_EQ(access->currentFile(), test::fixture("clip.ogg"));
    EXPECT_TRUE(access->pendingFiles().isEmpty());
}

// A file manager opening a selection with one program start per file.
TEST_F(HandOffTest, FiftyCopiesStartedAtOnceHandOverEveryFile) {
    QStringList files;
    for (int i = 0; i < 50; ++i)
        files << MakeFile(QString("storm/%1.mp4").arg(i));
    std::vector<std::unique_ptr<QProcess>> copies;
    for (const QString& file : std::as_const(files)) {
        copies.push_back(std::make_unique<QProcess>());
        copies.back()->setProcessChannelMode(QProcess::MergedChannels);
        copies.back()->start(Program(), {file});
    }
    // The window is busy for a while, as when it opens a file: the copies
    // queue up meanwhile.
    QThread::sleep(5);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(copies.begin(), copies.end(), [](const auto& copy) {
                return copy->state() == QProcess::NotRunning;
            });
        },
        10 * kBound));
    for (const auto& copy : copies) {
        EXPECT_EQ(copy->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(copy->exitCode(), 0) << copy->readAll().toStdString();
    }
    QStringList queued = access->pendingFiles();
    queued.sort();
    files.sort();
    EXPECT_EQ(queued, files);
}

// A file manager opening a selection of 200 files with one program start per
// file: the queue opens them one per tick in the order they came, the last one
// stays open, and the files waiting for their turn start no process at all.
TEST_F(HandOffTest, TwoHundredFilesHandedOverAtOnceOpenInTheirOrderWithoutNewProcesses) {
    // The window starts copies of the program through this script, which
    // writes each start down.
    const QString starts = temp.filePath("starts");
    const QString counting = temp.filePath("counting-namido3");
    {
        QFile script(counting);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\necho \"$1\" >>'%1'\nexec '%2' \"$@\"\n")
                         .arg(starts, Program())
                         .toUtf8());
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    access->setProgramPath(counting);
    ASSERT_TRUE(QDir(temp.path()).mkdir("storm"));
    QStringList files;
    for (int i = 0; i < 200; ++i) {
        files << temp.filePath(QString("storm/%1.mp4").arg(i, 3, 10, QLatin1Char('0')));
        ASSERT_TRUE(QFile::link(test::fixture("short.mp4"), files.last()));
    }
    std::vector<std::unique_ptr<QProcess>> copies;
    for (const QString& file : std::as_const(files)) {
        copies.push_back(std::make_unique<QProcess>());
        copies.back()->setProcessChannelMode(QProcess::MergedChannels);
        copies.back()->start(Program(), {file});
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(copies.begin(), copies.end(), [](const auto& copy) {
                return copy->state() == QProcess::NotRunning;
            });
        },
        20 * kBound));
    for (const auto& copy : copies)
        ASSERT_EQ(copy->exitCode(), 0) << copy->readAll().toStdString();
    const QStringList queued = access->pendingFiles();
    ASSERT_EQ(Sorted(queued), files);

    for (qsizetype i = 0; i < queued.size(); ++i) {
        access->openTimerTick();
        ASSERT_EQ(access->currentFile(), queued[i]) << "tick " << i;
        ASSERT_EQ(access->pendingFiles(), queued.mid(i + 1)) << "tick " << i;
    }
    access->openTimerTick();
    EXPECT_EQ(access->currentFile(), queued.last());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return form->FilterGraph1->state() == media::GraphState::Playing; }, kBound));
    EXPECT_FALSE(QFile::exists(starts)) << ReadAll(starts).toStdString();
}

// What the queue cannot open: text under a video's name.
QString MakeTextFile(QTemporaryDir& temp) {
    const QString path = temp.filePath("text.mp4");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(QByteArray("This is not a video.\n").repeated(50));
    return path;
}

TEST_F(HandOffTest, AFileThatFailsToOpenKeepsTheRestOfItsBatch) {
    const QString text = MakeTextFile(temp);
    access->pendingFiles() = {text, test::fixture("clip.mp4"), test::fixture("clip.ogg")};
    EXPECT_THROW(access->openTimerTick(), media::EngineError);
    ASSERT_TRUE(QTest::qWaitFor([&] { return access->pendingFiles().size() == 2; }, kBound));
    EXPECT_EQ(Sorted(access->pendingFiles()),
              QStringList({test::fixture("clip.mp4"), test::fixture("clip.ogg")}));
}

TEST_F(HandOffTest, ADropWhoseFirstFileFailsStillOpensTheOthers) {
    const QString text = MakeTextFile(temp);
    const QString a = MakeFile("a.mp4");
    const QString b = MakeFile("b.mp4");
    access->dropFiles({text, a, b});
    // The new copies hand a and b back before the queue's next tick.
    ASSERT_TRUE(QTest::qWaitFor([&] { return access->pendingFiles().size() == 3; }, kBound));
    EXPECT_THROW(access->openTimerTick(), media::EngineError);
    ASSERT_TRUE(QTest::qWaitFor([&] { return access->pendingFiles().size() == 2; }, kBound));
    EXPECT_EQ(Sorted(access->pendingFiles()), QStringList({a, b}));
}

// A running copy that takes the connection and never answers: the second
// copy says on its error output which files it could not hand over, and fails.
TEST(SecondCopy, FailsLoudlyWhenTheRunningCopyNeverAnswers) {
    const QString file = test::fixture("clip.mp4");
    struct Case {
        const char* name = "stays silent";
        bool hangsUp = false;
        QTemporaryDir runtime;
        QLocalServer server;
        QProcess copy;
    };
    Case cases[2];
    cases[0].name = "hangs up unanswered";
    cases[0].hangsUp = true;
    for (Case& c : cases) {
        ASSERT_TRUE(c.runtime.isValid());
        QFile::setPermissions(c.runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(c.runtime.path()));
        ASSERT_TRUE(c.server.listen(SingleInstance().socketPath()));
        QObject::connect(&c.server, &QLocalServer::newConnection, [&c] {
            while (QLocalSocket* peer = c.server.nextPendingConnection()) {
                if (!c.hangsUp)
                    continue;
                QObject::connect(peer, &QLocalSocket::readyRead, peer, [peer] {
                    peer->readAll();
                    peer->abort();
                });
            }
        });
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", c.runtime.path());
        c.copy.setProcessEnvironment(environment);
        c.copy.start(test::binaryDir() + "/src/app/namido3", {file});
    }
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return c.copy.state() == QProcess::NotRunning; }, 4 * kBound));
        EXPECT_EQ(c.copy.exitStatus(), QProcess::NormalExit);
        EXPECT_NE(c.copy.exitCode(), 0);
        const QString errors = QString::fromUtf8(c.copy.readAllStandardError());
        EXPECT_TRUE(errors.contains(file)) << errors.toStdString();
    }
}

// Linux file names are bytes: a name in Latin-1 with stray bytes comes by
// hand-off, opens, enters the history and opens again from there.
TEST_F(HandOffTest, AFileWhoseNameIsNotUtf8ArrivesOpensAndReopensFromTheHistory) {
    const QByteArray native = NativeFromPath(temp.path()) + "/caf\xE9 \xFF.mp4";
    {
        QFile clip(test::fixture("clip.mp4"));
        ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
        const QByteArray bytes = clip.readAll();
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
        ::close(fd);
    }
    const QString path = PathFromNative(native);
    // A shell gives the second copy the name's very bytes.
    QProcess copy;
    copy.start("/bin/sh", {"-c", "exec \"$0\" \"$(printf '%s/caf\\351 \\377.mp4' \"$1\")\"",
                           Program(), temp.path()});
    ASSERT_TRUE(QTest::qWaitFor([&] { return copy.state() == QProcess::NotRunning; }, kBound));
    ASSERT_EQ(access->pendingFiles(), QStringList({path}));

    access->setFixedDisk(true);
    access->openTimerTick();
    EXPECT_EQ(access->currentFile(), path);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return form->FilterGraph1->state() == media::GraphState::Playing; }, kBound));

    form.reset();
    form = std::make_unique<TNamido1Form>();
    access = std::make_unique<FormTestAccess>(*form);
    form->OpenTimer1->stop();
    access->hist1Click();
    ASSERT_EQ(form->h[1]->data().toString(), path);
    form->h[1]->trigger();
    EXPECT_EQ(access->pendingFiles(), QStringList({path}));
}

// A subtitle file named in Latin-1 that a second copy hands over while a
// medium in a Latin-1 folder plays is shown with it and is one of its
// streams in the hint.
TEST_F(HandOffTest, ASubtitleFileWhoseNameIsNotUtf8IsShownWithTheMediumThatPlays) {
    const QByteArray folder = NativeFromPath(temp.path()) + "/d\xE9r";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    ASSERT_EQ(::symlink(NativeFromPath(test::fixture("subtitles/plain.mkv")).constData(),
                        (folder + "/film.mkv").constData()),
              0);
    QFile cues(test::fixture("subtitles/cues.srt"));
    ASSERT_TRUE(cues.open(QIODevice::ReadOnly));
    const QByteArray text = cues.readAll();
    const QByteArray native = folder + "/sous-titres \xE9.srt";
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, text.constData(), size_t(text.size())), text.size());
    ::close(fd);
    const QString movie = PathFromNative(folder + "/film.mkv");
    const QString subtitle = PathFromNative(native);

    access->pendingFiles() = {movie};
    access->openTimerTick();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return form->FilterGraph1->state() == media::GraphState::Playing; }, kBound));
    EXPECT_TRUE(form->FilterGraph1->subtitleFile().isEmpty());
    QProcess copy;
    copy.start("/bin/sh",
               {"-c", "exec \"$0\" \"$(printf '%s/d\\351r/sous-titres \\351.srt' \"$1\")\"",
                Program(), temp.path()});
    ASSERT_TRUE(QTest::qWaitFor([&] { return copy.state() == QProcess::NotRunning; }, kBound));
    ASSERT_EQ(access->pendingFiles(), QStringList({subtitle}));
    access->openTimerTick();
    EXPECT_EQ(access->currentFile(), movie);
    EXPECT_EQ(form->FilterGraph1->subtitleFile(), subtitle);
    EXPECT_EQ(form->FilterGraph1->state(), media::GraphState::Playing);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return access->mediaTypeInfo().endsWith(QStringLiteral("\r\nText:UnKnown :Unknown"));
        },
        kBound))
        << access->mediaTypeInfo().toStdString();
}

} // namespace
