// Chapters of a file in the window, on a Matroska file made with ffmpeg's
// chapters (0 s "はじまり", 2 s "Middle", 5 s without a name): the submenu,
// the steps of 次 and 前, the seek bar's ticks and the hint's line; and a file
// without chapters, which shows none of it.

#include "FormFixture.h"

#include "app/ChapterSteps.h"
#include "controls/SeekBar.h"
#include "controls/TwoColumnMenu.h"
#include "fixtures.h"
#include "media/engine/MediaEngine.h"
#include "media/output/VideoWindow.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

using namespace namido;
using media::GraphState;
using test::fixture;

namespace {

constexpr qint64 kSecond = 10'000'000;

struct AtCase {
    qint64 position;
    qsizetype chapter;
};

class ChapterAt : public ::testing::TestWithParam<AtCase> {};

TEST_P(ChapterAt, IsTheLastChapterStartedByThen) {
    const QList<qint64> starts{2 * kSecond, 5 * kSecond, 9 * kSecond};
    EXPECT_EQ(ChapterIndexAt(starts, GetParam().position), GetParam().chapter);
}

INSTANTIATE_TEST_SUITE_P(Table, ChapterAt,
                         ::testing::Values(AtCase{0, -1}, AtCase{kSecond, -1},
                                           AtCase{2 * kSecond - 1, -1}, AtCase{2 * kSecond, 0},
                                           AtCase{4 * kSecond, 0}, AtCase{5 * kSecond - 1, 0},
                                           AtCase{5 * kSecond, 1}, AtCase{9 * kSecond, 2},
                                           AtCase{100 * kSecond, 2}));

TEST(ChapterNames, AChapterWithoutANameIsNumbered) {
    EXPECT_EQ(ChapterCaption(0, QStringLiteral("Opening")), QStringLiteral("Opening"));
    EXPECT_EQ(ChapterCaption(2, QString()), QStringLiteral("チャプター 3"));
    EXPECT_EQ(NumberOfChapter(1, 3, QStringLiteral("Middle")),
              QStringLiteral("チャプター 2/3 Middle"));
    EXPECT_EQ(NumberOfChapter(2, 3, QString()), QStringLiteral("チャプター 3/3"));
}

class FormChaptersTest : public FormFixture {
protected:
    // The file open and paused at its start.
    void OpenPaused(const QString& name) {
        Open(fixture(name));
        ASSERT_TRUE(WaitForState(GraphState::Playing));
        form->ActionPlay1->trigger();
        ASSERT_TRUE(WaitForState(GraphState::Paused));
        form->FilterGraph1->setPositions(0, std::nullopt);
        ASSERT_TRUE(At(0));
    }
    // The picture and the position have come to `seconds`.
    bool At(double seconds) {
        const auto target = qint64(seconds * kSecond);
        return QTest::qWaitFor(
            [&] {
                return std::abs(form->FilterGraph1->currentPosition() - target) < kSecond / 10 &&
                       std::abs(form->VideoWindow->frameTimestamp() - target) < kSecond / 10;
            },
            kBound);
    }
    QStringList ChapterEntries() const {
        QStringList texts;
        for (const QAction* entry : form->Chapters1->actions())
            texts.append(entry->text());
        return texts;
    }
};

TEST_F(FormChaptersTest, AFilesChaptersAreEntriesTicksAndSteps) {
    ASSERT_NO_FATAL_FAILURE(OpenPaused("chapters.mkv"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return form->Chapters1->menuAction()->isVisible(); }, kBound));
    // After the DVD submenu and the stream submenus, named as the file names them.
    const QList<QAction*> column = form->PopupMenu1->column(0);
    EXPECT_EQ(column.value(column.indexOf(form->DVDD1->menuAction()) + 3),
              form->Chapters1->menuAction());
    EXPECT_EQ(form->Chapters1->title(), QStringLiteral("チャプター(&C)"));
    EXPECT_EQ(ChapterEntries(),
              QStringList({QStringLiteral("はじまり\t0:00:00"), QStringLiteral("Middle\t0:00:02"),
                           QStringLiteral("チャプター 3\t0:00:05")}));
    EXPECT_EQ(form->DSTrackBar1->chapterMarks(),
              (QList<SeekBar::ChapterMark>{{0, QStringLiteral("はじまり")},
                                           {2, QStringLiteral("Middle")},
                                           {5, QStringLiteral("チャプター 3")}}));
    EXPECT_TRUE(access->hint().contains(QStringLiteral("チャプター 1/3 はじまり")))
        << access->hint().toStdString();

    // 次 and 前 of the DVD submenu step through them, and stop at the ends.
    form->ActionDVDNext1->trigger();
    EXPECT_TRUE(At(2));
    EXPECT_EQ(access->onPictureText(), QStringLiteral("チャプター 2/3 Middle"));
    EXPECT_TRUE(access->hint().contains(QStringLiteral("チャプター 2/3 Middle")));
    form->ActionDVDNext1->trigger();
    EXPECT_TRUE(At(5));
    EXPECT_EQ(access->onPictureText(), QStringLiteral("チャプター 3/3"));
    form->ActionDVDNext1->trigger();
    EXPECT_TRUE(At(5)) << "no chapter after the last";
    form->ActionDVDPrev1->trigger();
    EXPECT_TRUE(At(2));
    form->ActionDVDPrev1->trigger();
    EXPECT_TRUE(At(0));
    form->ActionDVDPrev1->trigger();
    EXPECT_TRUE(At(0)) << "none before the first";

    // An entry goes to its chapter, and the one playing is checked.
    form->Chapters1->actions().at(2)->trigger();
    EXPECT_TRUE(At(5));
    emit form->Chapters1->aboutToShow();
    EXPECT_TRUE(form->Chapters1->actions().at(2)->isChecked());
    EXPECT_FALSE(form->Chapters1->actions().at(0)->isChecked());

    // Closed, the medium leaves no chapter behind.
    access->closeMedia();
    EXPECT_FALSE(form->Chapters1->menuAction()->isVisible());
    EXPECT_TRUE(form->DSTrackBar1->chapterMarks().isEmpty());
}

TEST_F(FormChaptersTest, AFileWithoutChaptersShowsNoneAndItsStepsDoNothing) {
    ASSERT_NO_FATAL_FAILURE(OpenPaused("chapters.mkv"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !form->DSTrackBar1->chapterMarks().isEmpty(); }, kBound));
    ASSERT_NO_FATAL_FAILURE(OpenPaused("clip.mkv"));
    EXPECT_FALSE(form->Chapters1->menuAction()->isVisible());
    EXPECT_TRUE(form->Chapters1->actions().isEmpty());
    EXPECT_TRUE(form->DSTrackBar1->chapterMarks().isEmpty());
    EXPECT_FALSE(access->hint().contains(QStringLiteral("チャプター")));
    form->FilterGraph1->setPositions(kSecond, std::nullopt);
    ASSERT_TRUE(At(1));
    form->ActionDVDNext1->trigger();
    form->ActionDVDPrev1->trigger();
    EXPECT_TRUE(At(1));
    EXPECT_TRUE(access->onPictureText().isEmpty());
}

} // namespace
