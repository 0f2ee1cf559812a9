// The running copy takes files from second copies of the real program: started
// by hand, by a drop, or by the open queue.

#include "FormTestAccess.h"

#include "app/HandOff.h"
#include "fixtures.h"
#include "platform/SingleInstance.h"
#include "unicode/wsFileOp.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace namido;

namespace {

constexpr int kBound = 30000;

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

TEST_F(HandOffTest, TheQueueOpensTheFirstFileAndHandsTheRestToNewCopies) {
    access->pendingFiles() = {test::fixture("clip.mp4"), test::fixture("clip.ogg")};
    access->openTimerTick();
    EXPECT_EQ(access->currentFile(), test::fixture("clip.mp4"));
    // The second file comes back from a new copy, to be opened at a later tick.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !access->pendingFiles().isEmpty(); }, kBound));
    EXPECT_EQ(access->pendingFiles(), QStringList({test::fixture("clip.ogg")}));
}

} // namespace
