// The rules of the program's own state, without a file: bounds with the
// oldest dropped, a changed file forgotten, choices carried through a folder
// by language, delays per file and per device.

#include "unicode/ProgramState.h"

#include "UnicodeTestSupport.h"

#include <gtest/gtest.h>

namespace namido {
namespace {

using test::U;

// Size, seconds and nanoseconds, as the ChangedFile cases vary them. Tests give this one identity
// to several paths, so entries must be told apart by path and not by identity alone.
const FileIdentity kFile{1000, 1'700'000'000, 123'456'789};

QString Numbered(int n) {
    return QStringLiteral("/videos/clip%1.mkv").arg(n);
}

// A choice that is not off. An empty `file` means a stream inside the video; a subtitle file
// beside it is given with its path and the index -1.
TrackChoice Stream(TrackKind kind, const char* language, int index, const char* codec = "",
                   const char* title = "", const QString& file = QString()) {
    return TrackChoice{kind,
                       false,
                       QString::fromUtf8(language),
                       QString::fromUtf8(title),
                       QString::fromUtf8(codec),
                       file,
                       index};
}

// Fields other than the kind and the off mark keep their defaults. Comparing with this value
// therefore also shows that no language, title, codec or file was left in a choice.
TrackChoice Off(TrackKind kind) {
    TrackChoice off;
    off.kind = kind;
    off.off = true;
    return off;
}

// ---- Bounds ------------------------------------------------------------------

TEST(ProgramStateBound, TheOldestResumePlaceGoesAndOneRememberedAgainStays) {
    ProgramState state;
    // Fills the list exactly to its bound, so nothing is dropped yet. Each clip gets a place of
    // its own: clip 2 is at 20'000'000, which the check below looks for.
    for (int n = 0; n < kRememberedFiles; ++n)
        state.rememberResumePlace(Numbered(n), kFile, {n * 10'000'000LL, 0});
    // Clip 0, the oldest, is played again: clip 1 is now the oldest.
    state.rememberResumePlace(Numbered(0), kFile, {5, 0});
    // One entry more than the list holds, so exactly one has to go.
    state.rememberResumePlace(Numbered(kRememberedFiles), kFile, {7, 0});

    EXPECT_EQ(state.lists().resume.size(), kRememberedFiles);
    EXPECT_EQ(state.resumePlace(Numbered(0), kFile), (ResumePlace{5, 0}));
    EXPECT_FALSE(state.resumePlace(Numbered(1), kFile));
    EXPECT_EQ(state.resumePlace(Numbered(2), kFile), (ResumePlace{20'000'000, 0}));
    // The list runs from newest to oldest, so the entry just added is at the front.
    EXPECT_EQ(state.lists().resume.front().path, Numbered(kRememberedFiles));
}

TEST(ProgramStateBound, EveryListKeepsItsBound) {
    ProgramState state;
    // The count must go past the bounds of all four lists. If kRememberedFiles or
    // kRememberedDevices were raised above kRememberedFolders + 10, their lists would not fill and
    // the size checks below would fail.
    for (int n = 0; n < kRememberedFolders + 10; ++n) {
        // Each path has a folder of its own; episodes of one folder would share a single folder
        // entry and never reach that bound.
        const QString path = QStringLiteral("/series%1/ep1.mkv").arg(n);
        state.rememberTrackChoice(path, kFile, Stream(TrackKind::Audio, "ja", 0));
        state.rememberSubtitleDelayMs(path, kFile, 100);
        state.rememberSoundDelayMs(QStringLiteral("sink%1").arg(n), 200);
    }
    const StateLists& lists = state.lists();
    EXPECT_EQ(lists.fileTracks.size(), kRememberedFiles);
    EXPECT_EQ(lists.folderTracks.size(), kRememberedFolders);
    EXPECT_EQ(lists.subtitleDelays.size(), kRememberedFiles);
    EXPECT_EQ(lists.soundDelays.size(), kRememberedDevices);
    // The newest stay.
    const QString newest = QStringLiteral("/series%1").arg(kRememberedFolders + 9);
    EXPECT_TRUE(state.folderTrackChoice(newest, TrackKind::Audio));
    EXPECT_FALSE(state.folderTrackChoice(QStringLiteral("/series0"), TrackKind::Audio));
    EXPECT_EQ(state.soundDelayMs(QStringLiteral("sink%1").arg(kRememberedFolders + 9)), 200);
    // A device that was dropped reads as 0, the same as one that never had a delay.
    EXPECT_EQ(state.soundDelayMs(QStringLiteral("sink0")), 0);
}

// ---- A changed file starts over ------------------------------------------------

struct IdentityCase {
    // The name becomes part of the test's name through test::CaseName().
    std::string name;
    FileIdentity now;
};

class ChangedFile : public testing::TestWithParam<IdentityCase> {};

// Remembers a place, a track choice and a delay under one identity, then asks for them at the same
// path under another. Both identity and path have to match for an answer.
TEST_P(ChangedFile, RemembersNothingOfTheFileBefore) {
    const QString path = U("/videos/映画.mkv");
    ProgramState state;
    state.rememberResumePlace(path, kFile, {72'000'000'000, 0});
    state.rememberTrackChoice(path, kFile, Stream(TrackKind::Audio, "ja", 1));
    state.rememberSubtitleDelayMs(path, kFile, -250);
    // Shows that the place is found under its own identity; without this the checks below would
    // also pass if nothing had been remembered.
    ASSERT_TRUE(state.resumePlace(path, kFile));

    const FileIdentity now = GetParam().now;
    EXPECT_FALSE(state.resumePlace(path, now));
    EXPECT_FALSE(state.fileTrackChoice(path, now, TrackKind::Audio));
    EXPECT_EQ(state.subtitleDelayMs(path, now), 0);
    // The folder's choice is no file's: it still carries.
    EXPECT_TRUE(state.folderTrackChoice(QStringLiteral("/videos"), TrackKind::Audio));

    // The case without a file has an invalid identity, under which nothing is remembered, so the
    // rest does not apply to it.
    if (!now.isValid())
        return;
    // What is remembered of the new file is the new file's alone.
    state.rememberTrackChoice(path, now, Stream(TrackKind::Subtitle, "en", 0));
    // The audio choice made before the change must not come back when a subtitle choice is stored
    // for the new file at the same path: new choices may not be merged with those of the old
    // identity.
    EXPECT_FALSE(state.fileTrackChoice(path, now, TrackKind::Audio));
    EXPECT_TRUE(state.fileTrackChoice(path, now, TrackKind::Subtitle));
}

// The first three cases each change one field by one, so a comparison that leaves out a field
// fails in the case named after it. The last is the default identity, which is not valid.
INSTANTIATE_TEST_SUITE_P(
    Identities, ChangedFile,
    testing::Values(IdentityCase{"OtherSize", {1001, 1'700'000'000, 123'456'789}},
                    IdentityCase{"OtherSecond", {1000, 1'700'000'001, 123'456'789}},
                    IdentityCase{"OtherNanosecond", {1000, 1'700'000'000, 123'456'790}},
                    IdentityCase{"NoFileThere", {}}),
    test::CaseName());

TEST(ProgramState, AFileWithoutIdentityIsNotRemembered) {
    ProgramState state;
    state.rememberResumePlace(QStringLiteral("/gone.mkv"), FileIdentity{}, {5, 0});
    state.rememberSubtitleDelayMs(QStringLiteral("/gone.mkv"), FileIdentity{}, 100);
    // Looks at the state as a whole rather than asking for the path, so an entry that was stored
    // but cannot be found would fail too.
    EXPECT_TRUE(state.isEmpty());
}

TEST(ProgramState, AFilePlayedToItsEndLosesOnlyItsPlace) {
    const QString path = QStringLiteral("/videos/a.mkv");
    ProgramState state;
    state.rememberResumePlace(path, kFile, {10, 0});
    state.rememberTrackChoice(path, kFile, Off(TrackKind::Subtitle));
    state.rememberSubtitleDelayMs(path, kFile, 300);
    // Needs only the path, no identity. The entry is removed, not set to zero, as the empty list
    // below shows.
    state.forgetResumePlace(path);
    EXPECT_FALSE(state.resumePlace(path, kFile));
    EXPECT_TRUE(state.lists().resume.isEmpty());
    EXPECT_EQ(state.fileTrackChoice(path, kFile, TrackKind::Subtitle), Off(TrackKind::Subtitle));
    EXPECT_EQ(state.subtitleDelayMs(path, kFile), 300);
}

TEST(ProgramState, ADvdPlaceKeepsItsTitle) {
    ProgramState state;
    // The second number of a place is the DVD title. It has to come back with the position, since
    // a position means nothing without the title it was taken in.
    state.rememberResumePlace(QStringLiteral("/dvd/VIDEO_TS/VIDEO_TS.IFO"), kFile,
                              {600'000'000, 3});
    EXPECT_EQ(state.resumePlace(QStringLiteral("/dvd/VIDEO_TS/VIDEO_TS.IFO"), kFile),
              (ResumePlace{600'000'000, 3}));
}

// ---- Track choices ----------------------------------------------------------------

TEST(ProgramStateTracks, AChoiceIsKeptForTheFileAndItsFolderKindByKind) {
    const QString episode1 = U("/アニメ/第1話.mkv");
    ProgramState state;
    state.rememberTrackChoice(episode1, kFile, Stream(TrackKind::Audio, "jpn", 1, "AAC"));
    state.rememberTrackChoice(episode1, kFile, Stream(TrackKind::Subtitle, "en", 0, "SubRip"));
    // A later choice of the same kind replaces the earlier one, so "en" gives way to off, while
    // the audio choice stays as it was.
    state.rememberTrackChoice(episode1, kFile, Off(TrackKind::Subtitle));
    state.rememberTrackChoice(episode1, kFile,
                              Stream(TrackKind::SecondSubtitle, "ja", 1, "SubRip"));

    EXPECT_EQ(state.fileTrackChoice(episode1, kFile, TrackKind::Audio),
              Stream(TrackKind::Audio, "jpn", 1, "AAC"));
    EXPECT_EQ(state.fileTrackChoice(episode1, kFile, TrackKind::Subtitle),
              Off(TrackKind::Subtitle));
    EXPECT_EQ(state.fileTrackChoice(episode1, kFile, TrackKind::SecondSubtitle)->language, "ja");
    EXPECT_EQ(state.folderTrackChoice(U("/アニメ"), TrackKind::Subtitle), Off(TrackKind::Subtitle));
    EXPECT_EQ(state.folderTrackChoice(U("/アニメ"), TrackKind::Audio)->language, "jpn");
    // A choice belongs to the folder that directly holds the file; the folders above it learn
    // nothing.
    EXPECT_FALSE(state.folderTrackChoice(QStringLiteral("/"), TrackKind::Audio));

    // Another episode's choice becomes the folder's, not episode 1's.
    state.rememberTrackChoice(U("/アニメ/第2話.mkv"), kFile, Stream(TrackKind::Audio, "en", 0));
    EXPECT_EQ(state.folderTrackChoice(U("/アニメ"), TrackKind::Audio)->language, "en");
    EXPECT_EQ(state.fileTrackChoice(episode1, kFile, TrackKind::Audio)->language, "jpn");

    // Drops the file's choices of every kind checked here but leaves the folder's. The subtitle
    // choice found afterwards is still the one made for episode 1, as episode 2 set only audio.
    state.forgetFileTrackChoices(episode1);
    EXPECT_FALSE(state.fileTrackChoice(episode1, kFile, TrackKind::Audio));
    EXPECT_TRUE(state.folderTrackChoice(U("/アニメ"), TrackKind::Subtitle));
}

TEST(ProgramStateTracks, AnOffChoiceSaysNothingElse) {
    TrackChoice off = Stream(TrackKind::Subtitle, "ja", 3, "SubRip", "Signs");
    // The choice still carries a language, title, codec and index when it is handed over. They
    // must be cleared on storing, or the result would differ from a bare Off().
    off.off = true;
    ProgramState state;
    state.rememberTrackChoice(QStringLiteral("/v/a.mkv"), kFile, off);
    EXPECT_EQ(state.fileTrackChoice(QStringLiteral("/v/a.mkv"), kFile, TrackKind::Subtitle),
              Off(TrackKind::Subtitle));
}

struct LanguageCase {
    std::string name;
    const char* a;
    const char* b;
    bool same;
};

class Languages : public testing::TestWithParam<LanguageCase> {};

// Asked both ways round, since the answer may not depend on which code comes first.
TEST_P(Languages, CodesOfOneLanguageMatch) {
    const LanguageCase& c = GetParam();
    EXPECT_EQ(SameLanguage(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.same);
    EXPECT_EQ(SameLanguage(QString::fromUtf8(c.b), QString::fromUtf8(c.a)), c.same);
}

// One language can have a two-letter code and up to two three-letter ones: German is "de", "ger"
// and "deu". A region after '-' or '_' does not count, and "und" means the same as no language.
// Codes outside the known ones are compared as text without case, so "qaa" matches "QAA" but not
// "qab".
INSTANTIATE_TEST_SUITE_P(Table, Languages,
                         testing::Values(LanguageCase{"Part1AndPart2", "ja", "jpn", true},
                                         LanguageCase{"BibliographicAndTerminology", "ger", "deu",
                                                      true},
                                         LanguageCase{"Part1AndBibliographic", "de", "ger", true},
                                         LanguageCase{"Case", "JA", "ja", true},
                                         LanguageCase{"Region", "ja-JP", "jpn", true},
                                         LanguageCase{"RegionWithUnderscore", "pt_BR", "por", true},
                                         LanguageCase{"UndeterminedIsNone", "und", "", true},
                                         LanguageCase{"Different", "en", "ja", false},
                                         LanguageCase{"NoneAndOne", "", "ja", false},
                                         LanguageCase{"UnknownCodesAsText", "qaa", "QAA", true},
                                         LanguageCase{"UnknownCodesDiffer", "qaa", "qab", false}),
                         test::CaseName());

// The next episode: two audio streams and two subtitle streams of its own,
// and a subtitle file beside it.
QList<TrackChoice> NextEpisodeStreams() {
    // The position in this list is not the stream index, which starts again at 0 for subtitles:
    // position 3 is subtitle stream 0 and position 6 is subtitle stream 3. The Carry cases name
    // streams by position, so a new stream belongs at the end.
    return {
        Stream(TrackKind::Audio, "eng", 0, "AC-3", "English"),
        Stream(TrackKind::Audio, "jpn", 1, "AAC", "Japanese"),
        Stream(TrackKind::Audio, "jpn", 2, "AAC", "Commentary"),
        Stream(TrackKind::Subtitle, "jpn", 0, "SubRip"),
        Stream(TrackKind::Subtitle, "eng", 1, "SubRip"),
        Stream(TrackKind::Subtitle, "", 2, "PGS"),
        Stream(TrackKind::Subtitle, "", 3, "SubRip"),
        Stream(TrackKind::Subtitle, "ja", -1, "SubRip", "", U("/アニメ/第2話.ja.srt")),
    };
}

// `picked` is empty when no stream suits the carried choice.
struct CarryCase {
    std::string name;
    TrackChoice carried;
    std::optional<TrackChoice> picked;
};

class Carry : public testing::TestWithParam<CarryCase> {};

// Compares the whole choice, so the result has to be the new episode's own stream with its index,
// title and codec, not a copy of the carried one.
TEST_P(Carry, ByKindAndLanguageNotByNumber) {
    EXPECT_EQ(CarryChoice(GetParam().carried, NextEpisodeStreams()), GetParam().picked);
}

const QList<TrackChoice> kNext = NextEpisodeStreams();

// Language comes first and has no fallback: French finds nothing. Among streams of one language
// the title decides, so "Commentary" takes audio stream 2 although stream 1 has the carried
// number. Embedded choices go to embedded streams and files to files: Japanese ASS takes embedded
// SubRip, not the .srt. Without a language the codec outranks the number: SubRip with number 2
// takes stream 3, because stream 2 is PGS. With no codec given, number 2 takes that PGS stream.
INSTANTIATE_TEST_SUITE_P(
    Table, Carry,
    testing::Values(
        // Stream 0 of episode 1 was Japanese: the Japanese stream here is 1.
        CarryCase{"LanguageOverNumber", Stream(TrackKind::Audio, "ja", 0, "AAC"), kNext[1]},
        CarryCase{"TitleAmongOneLanguage", Stream(TrackKind::Audio, "jpn", 1, "AAC", "Commentary"),
                  kNext[2]},
        CarryCase{"RegionOfTheLanguage", Stream(TrackKind::Audio, "ja-JP", 5), kNext[1]},
        CarryCase{"NoStreamOfTheLanguage", Stream(TrackKind::Audio, "fr", 1), std::nullopt},
        // Subtitle streams without a language are no audio streams.
        CarryCase{"NoLanguageAmongAudio", Stream(TrackKind::Audio, "", 2, "PGS"), std::nullopt},
        CarryCase{"OffStaysOff", Off(TrackKind::Subtitle), Off(TrackKind::Subtitle)},
        CarryCase{"EmbeddedToEmbedded", Stream(TrackKind::Subtitle, "ja", 4, "ASS"), kNext[3]},
        CarryCase{"FileToFile",
                  Stream(TrackKind::Subtitle, "jpn", -1, "SubRip", "", U("/アニメ/第1話.ja.srt")),
                  kNext[7]},
        CarryCase{"NoLanguageByCodecThenNumber", Stream(TrackKind::Subtitle, "", 2, "SubRip"),
                  kNext[6]},
        CarryCase{"NoLanguageByNumber", Stream(TrackKind::Subtitle, "und", 2), kNext[5]},
        // The second line picks among the subtitle streams; the result is
        // the second line's choice.
        CarryCase{"SecondLineAmongSubtitles", Stream(TrackKind::SecondSubtitle, "en", 0, "SubRip"),
                  Stream(TrackKind::SecondSubtitle, "eng", 1, "SubRip")}),
    test::CaseName());

TEST(ProgramStateTracks, AChoiceHoldsWhileTheFileHasThatStream) {
    const QList<TrackChoice> streams = NextEpisodeStreams();
    // Unlike CarryChoice, this wants the very same stream and does not look for the nearest one.
    EXPECT_EQ(FindChosenStream(streams[2], streams), streams[2]);
    // Off needs no stream to match, so it holds for whatever the file contains.
    EXPECT_EQ(FindChosenStream(Off(TrackKind::Subtitle), streams), Off(TrackKind::Subtitle));
    TrackChoice second = streams[4];
    // The second subtitle line has no streams of its own in the list. It is looked up among the
    // subtitle streams, and the result keeps the kind SecondSubtitle.
    second.kind = TrackKind::SecondSubtitle;
    EXPECT_EQ(FindChosenStream(second, streams), second);

    // The file was remuxed: its streams are numbered or named otherwise.
    TrackChoice renumbered = streams[2];
    // No audio stream has index 3. A subtitle stream does, which must not count, because an index
    // is only unique within its kind.
    renumbered.streamIndex = 3;
    EXPECT_FALSE(FindChosenStream(renumbered, streams));
    TrackChoice recoded = streams[1];
    // Index, language and title still fit; the codec alone is enough to refuse the stream.
    recoded.codec = QStringLiteral("Opus");
    EXPECT_FALSE(FindChosenStream(recoded, streams));
    TrackChoice otherFile = streams[7];
    // Files beside the video all have the index -1, so the path is what tells them apart.
    otherFile.file = U("/アニメ/第2話.en.srt");
    EXPECT_FALSE(FindChosenStream(otherFile, streams));
}

// ---- Delays -----------------------------------------------------------------------

TEST(ProgramStateDelays, SoundDelayIsKeptPerDeviceAndZeroIsForgotten) {
    const QString headset = QStringLiteral("bluez_output.00_1B_66_AA_BB_CC.1");
    const QString speakers = QStringLiteral("alsa_output.pci-0000_00_1f.3.analog-stereo");
    ProgramState state;
    state.rememberSoundDelayMs(headset, 200);
    state.rememberSoundDelayMs(speakers, -50);
    EXPECT_EQ(state.soundDelayMs(headset), 200);
    EXPECT_EQ(state.soundDelayMs(speakers), -50);
    EXPECT_EQ(state.soundDelayMs(QStringLiteral("hdmi")), 0);

    // Storing 0 removes the entry, since an unknown device reads as 0 anyway. The size check shows
    // the difference: of two entries only the headset's remains.
    state.rememberSoundDelayMs(speakers, 0);
    EXPECT_EQ(state.soundDelayMs(speakers), 0);
    EXPECT_EQ(state.lists().soundDelays.size(), 1);
    // A delay beyond the limit is not refused but stored as the longest one allowed.
    state.rememberSoundDelayMs(headset, 5 * kLongestDelayMs);
    EXPECT_EQ(state.soundDelayMs(headset), kLongestDelayMs);
}

TEST(ProgramStateDelays, SubtitleDelayIsKeptPerFile) {
    ProgramState state;
    state.rememberSubtitleDelayMs(QStringLiteral("/v/a.mkv"), kFile, 1500);
    // Same identity as the first file, so the two delays are kept apart by path.
    state.rememberSubtitleDelayMs(QStringLiteral("/v/b.mkv"), kFile, -2000);
    EXPECT_EQ(state.subtitleDelayMs(QStringLiteral("/v/a.mkv"), kFile), 1500);
    EXPECT_EQ(state.subtitleDelayMs(QStringLiteral("/v/b.mkv"), kFile), -2000);
    // As with devices, 0 removes the entry and leaves only that of b.mkv.
    state.rememberSubtitleDelayMs(QStringLiteral("/v/a.mkv"), kFile, 0);
    EXPECT_EQ(state.lists().subtitleDelays.size(), 1);
}

// ---- Lists read from elsewhere --------------------------------------------------------

TEST(ProgramStateLists, WhatNoFileCanHaveIsLeftOutAndValuesAreBroughtIntoRange) {
    StateLists lists;
    // One more than 999'999'999, the last nanosecond of a second, so this identity is not valid.
    const FileIdentity badNanoseconds{10, 1, 1'000'000'000};
    // Two of the seven stay. The first /a.mkv is kept with its numbers brought into range, and its
    // repeat is dropped. A relative path, an empty one, one a character longer than kLongestPath
    // and an invalid identity are left out. /c.mkv stays because its position is exactly the
    // largest allowed.
    lists.resume = {
        {QStringLiteral("/a.mkv"), kFile, {-5, 500}},
        {QStringLiteral("/a.mkv"), kFile, {99, 0}}, // a second entry of the same file
        {QStringLiteral("relative.mkv"), kFile, {1, 0}},
        {QString(), kFile, {1, 0}},
        {QStringLiteral("/") + QString(kLongestPath, QLatin1Char('x')), kFile, {1, 0}},
        {QStringLiteral("/b.mkv"), badNanoseconds, {1, 0}},
        {QStringLiteral("/c.mkv"), kFile, {kLongestPosition, 1}},
    };
    // An entry without a device name and one with a delay of 0 are left out, as neither could have
    // come from remembering a delay.
    lists.soundDelays = {{QString(), 100}, {QStringLiteral("sink"), 0}, {QStringLiteral("x"), 1}};
    const ProgramState state(lists);
    ASSERT_EQ(state.lists().resume.size(), 2);
    // The position -5 becomes 0 and the title 500 becomes the last one a DVD can have.
    EXPECT_EQ(state.lists().resume[0].place, (ResumePlace{0, kLastDvdTitle}));
    EXPECT_EQ(state.lists().resume[1].path, QStringLiteral("/c.mkv"));
    EXPECT_EQ(state.lists().soundDelays, (QList<SoundDelayEntry>{{QStringLiteral("x"), 1}}));
}

TEST(ProgramStateLists, ATitleIsCutBetweenCharacters) {
    // The clef takes two UTF-16 units, so the title is kLongestText + 1 units long. A cut at
    // exactly kLongestText would keep the first half of the clef, which is no character.
    QString title = QString(kLongestText - 1, QLatin1Char('a')) + U("𝄞");
    ProgramState state;
    state.rememberTrackChoice(QStringLiteral("/v/a.mkv"), kFile,
                              TrackChoice{TrackKind::Audio, false, {}, title, {}, {}, 0});
    const QString kept =
        state.fileTrackChoice(QStringLiteral("/v/a.mkv"), kFile, TrackKind::Audio)->title;
    // The whole clef goes, which leaves the title one unit shorter than the limit.
    EXPECT_EQ(kept, QString(kLongestText - 1, QLatin1Char('a')));
}

} // namespace
} // namespace namido
