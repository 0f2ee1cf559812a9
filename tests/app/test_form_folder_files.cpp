// The next and the previous file of the current file's folder: which file it
// is (over a table of folders), and the window going there through its open
// queue with Page Down and Page Up, past the last file to nothing.

#include "FormFixture.h"

#include "app/FolderOrder.h"
#include "controls/SeekBar.h"
#include "controls/Tsumami.h"
#include "controls/TwoColumnMenu.h"
#include "fixtures.h"
#include "media/engine/MediaEngine.h"
#include "media/output/VideoWindow.h"
#include "unicode/NativePaths.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <filesystem>

using namespace namido;
using media::GraphState;

namespace {

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

const QStringList kPlayable{".mkv", ".mp4", ".avi"};

struct NeighbourCase {
    const char* name;
    QStringList folder;
    QString current;
    int step;
    std::optional<QString> expected;
};

class Neighbours : public ::testing::TestWithParam<NeighbourCase> {};

TEST_P(Neighbours, AreTheNearestPlayableFilesInNaturalOrder) {
    const NeighbourCase& c = GetParam();
    EXPECT_EQ(NeighbourInFolder(c.folder, c.current, c.step, kPlayable), c.expected);
}

const QStringList kSeason{U("第10話.mkv"), U("notes.txt"), U("第２話.mkv"), U("第1話.mkv"),
                          U("第3話.MKV"),  U("第2話.srt"), U("cover.jpg")};

INSTANTIATE_TEST_SUITE_P(
    Table, Neighbours,
    ::testing::Values(
        NeighbourCase{"NextByNumber", kSeason, U("第２話.mkv"), +1, U("第3話.MKV")},
        NeighbourCase{"NextAfterFullWidth", kSeason, U("第1話.mkv"), +1, U("第２話.mkv")},
        NeighbourCase{"NextPastNine", kSeason, U("第3話.MKV"), +1, U("第10話.mkv")},
        NeighbourCase{"PreviousByNumber", kSeason, U("第10話.mkv"), -1, U("第3話.MKV")},
        NeighbourCase{"NothingAfterTheLast", kSeason, U("第10話.mkv"), +1, std::nullopt},
        NeighbourCase{"NothingBeforeTheFirst", kSeason, U("第1話.mkv"), -1, std::nullopt},
        // The file was deleted while it played: its name still has its place.
        NeighbourCase{"AFileGoneKeepsItsPlace", kSeason, U("第5話.mkv"), +1, U("第10話.mkv")},
        NeighbourCase{"AFileGoneKeepsItsPlaceBack", kSeason, U("第5話.mkv"), -1, U("第3話.MKV")},
        NeighbourCase{
            "OtherKindsBetween", {U("a.mkv"), U("b.txt"), U("c.avi")}, U("a.mkv"), +1, U("c.avi")},
        NeighbourCase{"AloneInItsFolder", {U("only.mp4")}, U("only.mp4"), +1, std::nullopt},
        NeighbourCase{"NoExtension", {U("a.mkv"), U("b"), U("mkv")}, U("a.mkv"), +1, std::nullopt},
        // A byte that is not UTF-8 is a lone surrogate of its own.
        NeighbourCase{
            "NamesThatAreNotUtf8",
            {PathFromNative("ep1.mkv"), PathFromNative("ep2\xff.mkv"), PathFromNative("ep10.mkv")},
            PathFromNative("ep1.mkv"),
            +1,
            PathFromNative("ep2\xff.mkv")}),
    [](const auto& info) { return std::string(info.param.name); });

class FormFolderFilesTest : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        folder = temp.filePath(QStringLiteral("season"));
        ASSERT_TRUE(QDir().mkpath(folder));
        // Copies by their bytes: one name is not UTF-8.
        for (const QByteArray& name : {QByteArray("第1話.mp4"), QByteArray("第２話.mp4"),
                                       QByteArray("第10話 \xff.mp4"), QByteArray("notes.txt")})
            std::filesystem::copy_file(NativeFromPath(test::fixture("clip.mp4")).toStdString(),
                                       (NativeFromPath(folder) + '/' + name).toStdString());
    }
    // Qt cannot name a file that is not UTF-8: the folder goes by its bytes.
    void TearDown() override {
        FormFixture::TearDown();
        std::filesystem::remove_all(NativeFromPath(folder).toStdString());
    }
    QString File(const QByteArray& name) const {
        return folder + QLatin1Char('/') + PathFromNative(name);
    }
    // The queue opens what the key asked for.
    void ExpectOpened(const QByteArray& name) {
        EXPECT_EQ(access->pendingFiles(), QStringList{File(name)});
        access->openTimerTick();
        EXPECT_EQ(access->currentFile(), File(name));
        EXPECT_TRUE(WaitForState(GraphState::Playing));
    }
    void PressOn(QWidget* widget, Qt::Key key) {
        widget->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), widget);
        QTest::keyClick(widget, key);
    }

    QString folder;
};

TEST_F(FormFolderFilesTest, PageKeysGoThroughTheFolderAndStopAtItsEnds) {
    const QList<QAction*> column = form->PopupMenu1->column(0);
    const qsizetype open = column.indexOf(form->FileOpen1);
    ASSERT_GE(open, 0);
    EXPECT_EQ(column.value(open + 1), form->ActionNextFile1);
    EXPECT_EQ(column.value(open + 2), form->ActionPrevFile1);
    EXPECT_EQ(form->ActionNextFile1->text(), U("次のファイル(&K)"));
    EXPECT_EQ(form->ActionPrevFile1->text(), U("前のファイル(&B)"));

    Open(File("第1話.mp4"));
    ASSERT_TRUE(WaitForState(GraphState::Playing));
    PressOn(form->VideoWindow, Qt::Key_PageDown);
    ExpectOpened("第２話.mp4");
    // From the control panel too.
    PressOn(form->SpeedButtonPlay1, Qt::Key_PageDown);
    ExpectOpened("第10話 \xff.mp4");

    // The last file has no next: nothing is queued, the picture says so.
    PressOn(form->VideoWindow, Qt::Key_PageDown);
    EXPECT_TRUE(access->pendingFiles().isEmpty());
    EXPECT_EQ(access->onPictureText(), U("次のファイルはありません"));
    EXPECT_EQ(access->currentFile(), File("第10話 \xff.mp4"));

    PressOn(form->VideoWindow, Qt::Key_PageUp);
    ExpectOpened("第２話.mp4");
    form->ActionPrevFile1->trigger();
    ExpectOpened("第1話.mp4");
    form->ActionPrevFile1->trigger();
    EXPECT_TRUE(access->pendingFiles().isEmpty());
    EXPECT_EQ(access->onPictureText(), U("前のファイルはありません"));
}

// A focused seek bar or knob keeps its own Page keys: the thumb or the knob
// moves and the file stays.
TEST_F(FormFolderFilesTest, TheFocusedSeekBarAndKnobsKeepTheirPageKeys) {
    Open(File("第1話.mp4"));
    ASSERT_TRUE(WaitForState(GraphState::Playing));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->DSTrackBar1->maximum() >= 5; }, kBound));
    form->ActionPlay1->trigger();
    ASSERT_TRUE(WaitForState(GraphState::Paused));
    PressOn(form->DSTrackBar1, Qt::Key_PageUp);
    EXPECT_GT(form->DSTrackBar1->value(), 0);
    const int volume = form->TsumamiVol1->Position();
    PressOn(form->TsumamiVol1, Qt::Key_PageDown);
    EXPECT_NE(form->TsumamiVol1->Position(), volume);
    EXPECT_TRUE(access->pendingFiles().isEmpty());
}

TEST_F(FormFolderFilesTest, NothingOpenGoesNowhere) {
    form->ActionNextFile1->trigger();
    form->ActionPrevFile1->trigger();
    EXPECT_TRUE(access->pendingFiles().isEmpty());
    EXPECT_TRUE(access->onPictureText().isEmpty());
}

} // namespace
