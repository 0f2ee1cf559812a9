// Choosing what plays in the window: the captions of the 音声 and 字幕
// entries (a table), the submenus after DVD操作, built from the medium open
// each time they open and grey with nothing open, the keys A and J, what the
// picture says of a choice, and the choices kept in the state file for the
// file (across a restart) and carried to the next file of its folder by
// language; a damaged state file is ignored.
//
// The fixture (scripts/make-track-fixtures): tracks.mkv with audio 1
// Japanese AAC stereo and 2 English "Commentary" AAC mono, subtitles 1
// Japanese and 2 English; episode2.mkv with the same streams, English first.

#include "../media/SettledFrame.h"
#include "FormFixture.h"

#include "app/TrackCaptions.h"
#include "controls/TwoColumnMenu.h"
#include "fixtures.h"
#include "media/engine/MediaEngine.h"
#include "media/output/VideoWindow.h"
#include "unicode/ProgramStateFile.h"

#include <QAction>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace namido;
using media::GraphState;
using media::MediaStream;
using test::fixture;

namespace {

// The first half checks the caption, stepping and choice functions on made-up streams, without a
// window. The second half opens real files, chooses streams by menu or key, and reads the outcome
// from the engine's stream list, the text on the picture and the bright pixels of the drawn
// subtitles. A submenu has to be popped up before its entries are read or triggered, because that
// is when they are made. Positions are in units of 100 ns, which makes this constant one second.
constexpr qint64 kSecond = 10'000'000;

// --- Captions ----------------------------------------------------------------

struct LanguageCase {
    const char* code;
    const char* name;
};

class LanguageNames : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(LanguageNames, AreJapaneseForTheCommonOnesAndTheCodeOtherwise) {
    EXPECT_EQ(LanguageName(QString::fromUtf8(GetParam().code)), QString::fromUtf8(GetParam().name));
}

// Two-letter codes, both kinds of three-letter code (ger and deu) and codes with a region after a
// hyphen or underscore lead to the same name. Codes for no known language give an empty name, and
// an unlisted code comes back unchanged, region included.
INSTANTIATE_TEST_SUITE_P(
    Table, LanguageNames,
    ::testing::Values(LanguageCase{"ja", "日本語"}, LanguageCase{"jpn", "日本語"},
                      LanguageCase{"ja-JP", "日本語"}, LanguageCase{"en", "英語"},
                      LanguageCase{"eng", "英語"}, LanguageCase{"en_US", "英語"},
                      LanguageCase{"ger", "ドイツ語"}, LanguageCase{"deu", "ドイツ語"},
                      LanguageCase{"fre", "フランス語"}, LanguageCase{"zh", "中国語"},
                      LanguageCase{"chi", "中国語"}, LanguageCase{"ko", "韓国語"},
                      LanguageCase{"pt-BR", "ポルトガル語"}, LanguageCase{"und", ""},
                      LanguageCase{"zxx", ""}, LanguageCase{"", ""}, LanguageCase{"tlh", "tlh"},
                      LanguageCase{"xx-YY", "xx-YY"}));

// An empty file means a stream inside the medium; a path means a subtitle file of its own, which
// changes both its caption and how a choice of it is remembered.
MediaStream Stream(const char* language, const char* title, const char* codec, int channels,
                   const char* file = "") {
    MediaStream stream;
    stream.language = QString::fromUtf8(language);
    stream.title = QString::fromUtf8(title);
    stream.codec = QString::fromUtf8(codec);
    stream.channels = channels;
    stream.file = QString::fromUtf8(file);
    return stream;
}

struct CaptionCase {
    // Counts from 0, while the captions count from 1: index 0 reads "1:".
    int index;
    MediaStream stream;
    const char* caption;
    // Differs from the caption in its ampersands: one before the number makes a menu key, and one
    // inside a title is doubled so that the menu shows it as a character.
    const char* menuText;
};

class StreamCaptions : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(StreamCaptions, SayNumberLanguageTitleAndWhatItIs) {
    EXPECT_EQ(StreamCaption(GetParam().index, GetParam().stream),
              QString::fromUtf8(GetParam().caption));
    EXPECT_EQ(StreamMenuText(GetParam().index, GetParam().stream),
              QString::fromUtf8(GetParam().menuText));
}

// The dash appears only between a language or title and a description, so a stream with neither
// reads "3: AC-3 6ch". Zero channels are left out, and a subtitle file shows its file name in
// place of the codec. Index 9 gives "10:" without a menu key, since a key is a single character.
INSTANTIATE_TEST_SUITE_P(
    Table, StreamCaptions,
    ::testing::Values(CaptionCase{0, Stream("ja", "", "AAC", 2), "1: 日本語 — AAC 2ch",
                                  "&1: 日本語 — AAC 2ch"},
                      CaptionCase{1, Stream("eng", "Commentary", "AAC", 1),
                                  "2: 英語 Commentary — AAC 1ch", "&2: 英語 Commentary — AAC 1ch"},
                      CaptionCase{2, Stream("", "", "AC-3", 6), "3: AC-3 6ch", "&3: AC-3 6ch"},
                      CaptionCase{0, Stream("ja", "", "Text", 0), "1: 日本語 — テキスト",
                                  "&1: 日本語 — テキスト"},
                      CaptionCase{3, Stream("ja", "", "SRT", 0, "/films/movie.ja.srt"),
                                  "4: 日本語 — movie.ja.srt", "&4: 日本語 — movie.ja.srt"},
                      CaptionCase{0, Stream("ja", "", "", 0), "1: 日本語", "&1: 日本語"},
                      CaptionCase{1, Stream("", "Tom & Jerry", "ASS", 0), "2: Tom & Jerry — ASS",
                                  "&2: Tom && Jerry — ASS"},
                      CaptionCase{9, Stream("fr", "", "Opus", 2), "10: フランス語 — Opus 2ch",
                                  "10: フランス語 — Opus 2ch"}));

TEST(TrackSteps, AudioGoesRoundAndSubtitlesPassThroughNone) {
    EXPECT_EQ(NextAudioStream(0, 2), 1);
    EXPECT_EQ(NextAudioStream(1, 2), 0);
    // -1 means that no stream is chosen, so stepping starts at the first one. With no streams at
    // all the answer stays -1.
    EXPECT_EQ(NextAudioStream(-1, 2), 0);
    EXPECT_EQ(NextAudioStream(0, 0), -1);
    EXPECT_EQ(NextSubtitleChoice(-1, 2), 0);
    EXPECT_EQ(NextSubtitleChoice(0, 2), 1);
    // With two streams the round is -1, 0, 1 and back to -1, so switching off is one of the steps.
    EXPECT_EQ(NextSubtitleChoice(1, 2), -1);
    EXPECT_EQ(NextSubtitleChoice(-1, 0), -1);
}

TEST(TrackChoices, AChoiceNamesItsEntryAgain) {
    media::MediaStreams streams;
    streams.subtitles = {Stream("ja", "", "Text", 0), Stream("en", "", "Text", 0),
                         Stream("fr", "", "SRT", 0, "/f/a.fr.srt")};
    for (int i = 0; i < streams.subtitles.size(); ++i) {
        SCOPED_TRACE(i);
        const TrackChoice choice = ChoiceOf(TrackKind::Subtitle, streams.subtitles[i], i);
        // The comparison is with an optional: it has to hold a value and that value has to be the
        // index the choice was made from.
        EXPECT_EQ(EntryOfChoice(choice, streams), i);
    }
    // A subtitle file is remembered by its path, not by its place in the list, so it carries no
    // stream index.
    EXPECT_EQ(ChoiceOf(TrackKind::Subtitle, streams.subtitles[2], 2).streamIndex, -1);
    TrackChoice off;
    off.kind = TrackKind::Subtitle;
    off.off = true;
    // Subtitles switched off are a choice that was found, with the value -1. This differs from the
    // empty result below, which says that no entry matches.
    EXPECT_EQ(EntryOfChoice(off, streams), -1);
    TrackChoice gone = ChoiceOf(TrackKind::Subtitle, streams.subtitles[2], 2);
    gone.file = QStringLiteral("/f/other.srt");
    EXPECT_FALSE(EntryOfChoice(gone, streams));
}

// --- The window ---------------------------------------------------------------

QStringList Texts(const QMenu* menu) {
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// The subtitles are white; the fixture's picture is flat grey. The white
// pixels of a band of a picture (from `top` to `bottom`, in thirds of its
// height) and how wide they spread: the English line is far wider than the
// Japanese one.
struct Ink {
    int white = 0;
    // From the leftmost to the rightmost white pixel, gaps included; 0 when there is none.
    int width = 0;
};

// The bottom row is exclusive: for a picture 240 high, thirds 0 to 1 cover rows 0 to 79 and thirds
// 2 to 3 rows 160 to 239.
Ink InkIn(const QImage& image, int topThird, int bottomThird) {
    Ink ink;
    int left = image.width();
    int right = -1;
    for (int y = image.height() * topThird / 3; y < image.height() * bottomThird / 3; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) > 200) {
                ++ink.white;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    // With no white pixel, left is still the image width and right still -1, so a picture 320 wide
    // would give -320; the clamp turns that into 0.
    ink.width = std::max(right - left + 1, 0);
    return ink;
}
Ink TopInk(const QImage& image) {
    return InkIn(image, 0, 1);
}
Ink BottomInk(const QImage& image) {
    return InkIn(image, 2, 3);
}

// Returns the first checked entry, or null when none is checked.
QAction* Checked(const QMenu* menu) {
    for (QAction* action : menu->actions()) {
        if (action->isChecked())
            return action;
    }
    return nullptr;
}

class FormTracksTest : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        // Choices are written to the state file only with this flag set, and the restart tests
        // depend on that file. The two copies share one folder because a choice is carried over
        // within a folder.
        access->setFixedDisk(true);
        // Two episodes of one folder of the test's own.
        for (const char* name : {"tracks.mkv", "episode2.mkv"}) {
            const QString copy = temp.filePath(QString::fromLatin1(name));
            ASSERT_TRUE(
                QFile::copy(fixture(QStringLiteral("tracks/") + QLatin1String(name)), copy));
        }
        tracks = temp.filePath(QStringLiteral("tracks.mkv"));
        episode2 = temp.filePath(QStringLiteral("episode2.mkv"));
    }
    // Play has to be reached first, as the same action toggles between play and pause. A failed
    // assertion here ends just this function, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    void OpenPaused(const QString& path) {
        Open(path);
        ASSERT_TRUE(WaitForState(GraphState::Playing));
        form->ActionPlay1->trigger();
        ASSERT_TRUE(WaitForState(GraphState::Paused));
    }
    // The old window is destroyed before the new one is built, so the new one starts from what the
    // old one left on disk. The access object belongs to one form and is made anew with it, and
    // its fixed-disk flag has to be set again.
    void Restart() {
        form.reset();
        form = std::make_unique<TNamido1Form>();
        access = std::make_unique<FormTestAccess>(*form);
        access->setFixedDisk(true);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        // The queue's timer is stopped so that it does not open files at moments the test did not
        // choose.
        form->OpenTimer1->stop();
    }
    // Opens a submenu as the context menu does: its entries are made then.
    static void Popup(QMenu* menu) { emit menu->aboutToShow(); }
    // The event is delivered directly and synchronously to the video window, so the effect can be
    // checked on the next line.
    void Press(int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(form->VideoWindow, &press);
    }
    // Returns a copy taken at the moment of the call, so a test that wants the latest choice has
    // to call it again.
    media::MediaStreams Streams() const { return form->FilterGraph1->streams(); }
    QImage Shown() const { return test::shownPicture(*form->VideoWindow); }
    // While the file plays: the English audio by the key, the English line
    // as the second line by its menu, the English subtitles by the key; each
    // choice takes at once and the file plays on. Then both English lines
    // show, one at the top and one at the bottom.
    void ChooseEnglishWhilePlaying() {
        // The Japanese line is shown first. Its width is measured before any choice is made,
        // because it is the yardstick for recognising the English lines later.
        ASSERT_TRUE(QTest::qWaitFor([&] { return BottomInk(Shown()).white > 30; }, kBound));
        const int japaneseWidth = BottomInk(Shown()).width;
        EXPECT_EQ(TopInk(Shown()).white, 0);
        Press(Qt::Key_A);
        EXPECT_EQ(Streams().audioPlaying, 1);
        Popup(form->Subtitles1);
        Popup(form->SecondSubtitles1);
        // Entry 0 is "none" and entry 1 the Japanese stream, so entry 2 is stream 1, the English
        // one.
        form->SecondSubtitles1->actions().at(2)->trigger();
        EXPECT_EQ(Streams().secondShown, 1);
        // Moves the main line from stream 0 to stream 1, which the second line already shows; both
        // lines may show the same stream.
        Press(Qt::Key_J);
        EXPECT_EQ(Streams().subtitleShown, 1);
        EXPECT_EQ(form->FilterGraph1->state(), GraphState::Playing);
        // More than twice the Japanese width in both bands means that each of them now holds an
        // English line. The picture is polled because drawing follows the choice later.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const QImage shown = Shown();
                return TopInk(shown).width > japaneseWidth * 2 &&
                       BottomInk(shown).width > japaneseWidth * 2;
            },
            kBound));
    }

    QString tracks;
    QString episode2;
};

TEST_F(FormTracksTest, TheSubmenusComeAfterTheDvdOneAndAreGreyWithNothingOpen) {
    const QList<QAction*> column = form->PopupMenu1->column(0);
    const qsizetype dvd = column.indexOf(form->DVDD1->menuAction());
    EXPECT_EQ(column.value(dvd + 1), form->Audio1->menuAction());
    EXPECT_EQ(column.value(dvd + 2), form->Subtitles1->menuAction());
    EXPECT_EQ(column.value(dvd + 3), form->Chapters1->menuAction());
    EXPECT_EQ(form->Audio1->title(), QStringLiteral("音声(&A)"));
    EXPECT_EQ(form->Subtitles1->title(), QStringLiteral("字幕(&J)"));

    // The submenus are greyed or enabled as the context menu is about to show, so the signal has
    // to be sent again after each open or close.
    emit form->PopupMenu1->aboutToShow();
    EXPECT_FALSE(form->Audio1->isEnabled());
    EXPECT_FALSE(form->Subtitles1->isEnabled());
    ASSERT_NO_FATAL_FAILURE(OpenPaused(tracks));
    emit form->PopupMenu1->aboutToShow();
    EXPECT_TRUE(form->Audio1->isEnabled());
    EXPECT_TRUE(form->Subtitles1->isEnabled());
    access->closeMedia();
    emit form->PopupMenu1->aboutToShow();
    EXPECT_FALSE(form->Audio1->isEnabled());
}

TEST_F(FormTracksTest, TheEntriesAreTheMediumsStreamsAndChooseThem) {
    ASSERT_NO_FATAL_FAILURE(OpenPaused(tracks));
    Popup(form->Audio1);
    EXPECT_EQ(Texts(form->Audio1), QStringList({QStringLiteral("&1: 日本語 — AAC 2ch"),
                                                QStringLiteral("&2: 英語 Commentary — AAC 1ch")}));
    EXPECT_EQ(Checked(form->Audio1), form->Audio1->actions().at(0));
    form->Audio1->actions().at(1)->trigger();
    EXPECT_EQ(Streams().audioPlaying, 1);
    // The text on the picture uses the plain caption, without the menu's ampersand.
    EXPECT_EQ(access->onPictureText(), QStringLiteral("音声 2: 英語 Commentary — AAC 1ch"));
    EXPECT_EQ(form->FilterGraph1->state(), GraphState::Paused);

    Popup(form->Subtitles1);
    EXPECT_EQ(
        Texts(form->Subtitles1),
        QStringList({QStringLiteral("表示しない(&0)"), QStringLiteral("&1: 日本語 — テキスト"),
                     QStringLiteral("&2: 英語 — テキスト"), QStringLiteral("-"),
                     QStringLiteral("字幕ファイルを開く(&F)..."), QStringLiteral("第2字幕(&2)")}));
    // Entry 0 is "none", so stream n is entry n + 1 here, unlike in the audio submenu, where the
    // two indexes agree.
    EXPECT_EQ(Checked(form->Subtitles1), form->Subtitles1->actions().at(1));
    form->Subtitles1->actions().at(0)->trigger();
    EXPECT_EQ(Streams().subtitleShown, -1);
    EXPECT_EQ(access->onPictureText(), QStringLiteral("字幕 表示しない"));
    // Popped up again, because the check marks are set when the entries are made.
    Popup(form->Subtitles1);
    EXPECT_EQ(Checked(form->Subtitles1), form->Subtitles1->actions().at(0));

    Popup(form->SecondSubtitles1);
    EXPECT_EQ(Texts(form->SecondSubtitles1),
              QStringList({QStringLiteral("表示しない"), QStringLiteral("&1: 日本語 — テキスト"),
                           QStringLiteral("&2: 英語 — テキスト")}));
    form->SecondSubtitles1->actions().at(2)->trigger();
    EXPECT_EQ(Streams().secondShown, 1);
    EXPECT_EQ(access->onPictureText(), QStringLiteral("第2字幕 2: 英語 — テキスト"));
}

TEST_F(FormTracksTest, NoSubtitlesTakesTheTextOffThePicture) {
    ASSERT_NO_FATAL_FAILURE(OpenPaused(tracks));
    // Establishes that a line is on the picture at two seconds; without it, the later check for no
    // white pixels would prove nothing.
    EXPECT_GT(
        BottomInk(test::settledFrameAt(*form->FilterGraph1, *form->VideoWindow, 2 * kSecond)).white,
        30);
    Popup(form->Subtitles1);
    form->Subtitles1->actions().at(0)->trigger();
    // The medium is paused, so the text has to leave the frame already on show without waiting for
    // a new one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return BottomInk(Shown()).white == 0; }, kBound));
}

TEST_F(FormTracksTest, AAndJStepThroughTheStreamsAndSayWhatTheyChose) {
    ASSERT_NO_FATAL_FAILURE(OpenPaused(tracks));
    Press(Qt::Key_A);
    EXPECT_EQ(Streams().audioPlaying, 1);
    EXPECT_EQ(access->onPictureText(), QStringLiteral("音声 2: 英語 Commentary — AAC 1ch"));
    Press(Qt::Key_A);
    EXPECT_EQ(Streams().audioPlaying, 0);
    // Stepping the audio twice has left the subtitles at their first stream.
    EXPECT_EQ(Streams().subtitleShown, 0);
    Press(Qt::Key_J);
    EXPECT_EQ(Streams().subtitleShown, 1);
    EXPECT_EQ(access->onPictureText(), QStringLiteral("字幕 2: 英語 — テキスト"));
    Press(Qt::Key_J);
    EXPECT_EQ(Streams().subtitleShown, -1);
    EXPECT_EQ(access->onPictureText(), QStringLiteral("字幕 表示しない"));
    Press(Qt::Key_J);
    EXPECT_EQ(Streams().subtitleShown, 0);
}

// The window's modes while a file plays: the choices take in full screen,
// drawn for the screen's size, and stay as the window comes back.
TEST_F(FormTracksTest, TheStreamsChangeWhilePlayingInFullScreenAndStayAfterIt) {
    Open(tracks);
    ASSERT_TRUE(WaitForState(GraphState::Playing));
    // Taken before the switch, as the measure both for having reached full screen and for having
    // come back.
    const int windowedHeight = form->VideoWindow->height();
    form->ActionFullScreeen1->trigger();
    // In full screen the video is a window of its own; coming back is recognised below by its
    // belonging to the form again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->VideoWindow->isActiveWindow(); }, kBound));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return form->VideoWindow->height() > windowedHeight; }, kBound));
    form->VideoWindow->setFocus();
    ASSERT_NO_FATAL_FAILURE(ChooseEnglishWhilePlaying());
    // Kept so that the same line can be shown to be narrower once it is drawn for the smaller
    // window.
    const int fullScreenWidth = TopInk(Shown()).width;

    form->ActionFullScreeen1->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->VideoWindow->window() == form.get(); }, kBound));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return form->VideoWindow->height() == windowedHeight; }, kBound));
    const media::MediaStreams after = Streams();
    EXPECT_EQ(after.audioPlaying, 1);
    EXPECT_EQ(after.subtitleShown, 1);
    EXPECT_EQ(after.secondShown, 1);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QImage shown = Shown();
            const int top = TopInk(shown).width;
            return top > 0 && top < fullScreenWidth && BottomInk(shown).white > 30;
        },
        kBound))
        << "both lines drawn again for the window's size";
}

// Snap mode keeps each frame as the file has it: the lines chosen show on
// the picture and never get into a snapshot.
TEST_F(FormTracksTest, InSnapModeTheStreamsChangeAndTheSnapshotHasNoText) {
    // Set before the open, because the frame grabber is attached when a file is opened.
    form->ActionSM1->setChecked(true);
    Open(tracks);
    ASSERT_TRUE(WaitForState(GraphState::Playing));
    form->VideoWindow->setFocus();
    ASSERT_NO_FATAL_FAILURE(ChooseEnglishWhilePlaying());
    const std::optional<QImage> frame = form->FilterGraph1->currentFrame();
    ASSERT_TRUE(frame);
    // The frame has the file's own size, not the size at which the window shows it.
    EXPECT_EQ(frame->size(), QSize(320, 240));
    // Thirds 0 to 3 cover the whole picture, so neither the top nor the bottom line may have left
    // a white pixel.
    EXPECT_EQ(InkIn(*frame, 0, 3).white, 0);
}

TEST_F(FormTracksTest, AChoiceOutlivesARestartAndGoesOnToTheNextEpisodeByLanguage) {
    ASSERT_NO_FATAL_FAILURE(OpenPaused(tracks));
    Press(Qt::Key_A); // English
    Press(Qt::Key_J); // English subtitles
    ASSERT_EQ(Streams().audioPlaying, 1);
    ASSERT_EQ(Streams().subtitleShown, 1);

    ASSERT_NO_FATAL_FAILURE(Restart());
    ASSERT_NO_FATAL_FAILURE(OpenPaused(tracks));
    EXPECT_EQ(Streams().audioPlaying, 1) << "the file's own choice";
    EXPECT_EQ(Streams().subtitleShown, 1);

    // The next episode has English first: the choice goes by language.
    ASSERT_NO_FATAL_FAILURE(OpenPaused(episode2));
    // English is stream 1 in the first file and stream 0 here, so carrying the index over would
    // pick Japanese. value() returns an empty stream for a bad index, which makes the check fail
    // and not crash.
    EXPECT_EQ(Streams().audio.value(Streams().audioPlaying).language, QStringLiteral("en"));
    EXPECT_EQ(Streams().audioPlaying, 0);
    EXPECT_EQ(Streams().subtitleShown, 0);
    EXPECT_EQ(Streams().subtitles.value(0).language, QStringLiteral("en"));
}

TEST_F(FormTracksTest, SubtitlesTurnedOffStayOffInTheFolder) {
    ASSERT_NO_FATAL_FAILURE(OpenPaused(tracks));
    Popup(form->Subtitles1);
    // Off has no language to match by, yet it has to carry over to the next file as well.
    form->Subtitles1->actions().at(0)->trigger();
    ASSERT_NO_FATAL_FAILURE(OpenPaused(episode2));
    EXPECT_EQ(Streams().subtitleShown, -1);
}

TEST_F(FormTracksTest, ADamagedStateFileIsIgnoredAndWrittenAnew) {
    // The window goes before the file is damaged, so that its closing cannot write a good file
    // over it.
    form.reset();
    const QString stateFile = StateFileBeside(SettingsFile());
    {
        QFile file(stateFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Broken off in the middle, with a number where the path belongs and bytes that are not
        // valid JSON.
        file.write("{\"fileTracks\": [ {\"path\": 12, \"choices\": \x01\xff");
    }
    ASSERT_NO_FATAL_FAILURE(Restart());
    ASSERT_NO_FATAL_FAILURE(OpenPaused(tracks));
    EXPECT_EQ(Streams().audioPlaying, 0) << "the medium's own default";
    Press(Qt::Key_A);
    // A file that cannot be opened and one that does not parse both give an empty optional. The
    // file is read straight after the key press, with no close or explicit save between, so the
    // choice itself has to write it.
    const std::optional<ProgramState> stored = [&] {
        QFile file(stateFile);
        return file.open(QIODevice::ReadOnly) ? ParseProgramState(file.readAll()) : std::nullopt;
    }();
    ASSERT_TRUE(stored) << "written whole again";
    const auto chosen = stored->fileTrackChoice(tracks, IdentityOfFile(tracks), TrackKind::Audio);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->language, QStringLiteral("en"));
}

// A DVD's own streams (scripts/make-track-fixtures: one title with two audio
// streams and two subpicture streams, a bar at the top left and one at the
// bottom right): the same submenus list them, without subtitle files or a
// second line, and choose them.
TEST_F(FormTracksTest, ADvdsStreamsAreListedAndChosen) {
    Open(fixture(QStringLiteral("tracks/dvd/VIDEO_TS/VIDEO_TS.IFO")));
    // The streams are awaited instead of the playing state, since the checks need nothing but the
    // two lists to be filled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Streams().audio.size() == 2; }, kBound));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Streams().subtitles.size() == 2; }, kBound));
    Popup(form->Audio1);
    // These captions carry no channel count, and the subpicture entries below show the language
    // alone.
    EXPECT_EQ(Texts(form->Audio1), QStringList({QStringLiteral("&1: 日本語 — AC-3"),
                                                QStringLiteral("&2: 英語 — AC-3")}));
    EXPECT_EQ(Checked(form->Audio1), form->Audio1->actions().at(0));
    Press(Qt::Key_A);
    EXPECT_EQ(Streams().audioPlaying, 1);
    EXPECT_EQ(access->onPictureText(), QStringLiteral("音声 2: 英語 — AC-3"));

    Popup(form->Subtitles1);
    EXPECT_EQ(
        Texts(form->Subtitles1),
        QStringList({QStringLiteral("表示しない(&0)"), QStringLiteral("&1: 日本語"),
                     QStringLiteral("&2: 英語"), QStringLiteral("-"),
                     QStringLiteral("字幕ファイルを開く(&F)..."), QStringLiteral("第2字幕(&2)")}));
    EXPECT_EQ(Checked(form->Subtitles1), form->Subtitles1->actions().at(0))
        << "the disc starts with its display off";
    // The two entries stay in the submenu and are greyed, so the positions of the others are the
    // same as for a file.
    EXPECT_FALSE(form->OpenSubtitle1->isEnabled());
    EXPECT_FALSE(form->SecondSubtitles1->isEnabled());
    form->Subtitles1->actions().at(2)->trigger();
    EXPECT_EQ(Streams().subtitleShown, 1);
    // Looks at the right half of the bottom third, where the second stream has its bar. The first
    // stream's bar at the top left lies outside it and cannot satisfy the check.
    const auto bottomRight = [&] {
        const QImage& image = form->VideoWindow->frame().image;
        return InkIn(image.copy(image.width() / 2, 0, image.width() / 2, image.height()), 2, 3)
            .white;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return bottomRight() > 100; }, kBound));
}

} // namespace
