// The state file on disk: what it keeps across a save and a load, what it
// ignores and writes whole, what it never reads without bound, and the saves
// that must not happen.

#include "unicode/NativePaths.h"
#include "unicode/ProgramStateFile.h"

#include "UnicodeTestSupport.h"
#include "small_disk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <ctime>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace namido {
namespace {

using test::ImmutableGuard;
using test::ReadFileBytes;
using test::U;
using test::WriteFileBytes;

// The same number serves as user and group in the chown calls below, and as the group in setgid.
constexpr uid_t kOtherUser = 65534; // nobody
// Size, then modification time in seconds and nanoseconds. The size is above 4,294,967,295, so it
// comes back wrong if it passes through 32 bits anywhere on its way to the file and back.
const FileIdentity kFile{4'700'000'000, 1'700'000'000, 987'654'321};

QByteArray Native(const QString& path) {
    return NativeFromPath(path);
}

struct stat StatOf(const QString& path) {
    // lstat reports a link itself rather than what it points to, which the checks on links below
    // rely on. The structure starts as zeros, so a failed call yields zeros and not leftover
    // memory.
    struct stat info {};
    ::lstat(Native(path).constData(), &info);
    return info;
}

// One entry in every list, with what a plain UTF-8 writer would lose: a file
// name that is not UTF-8, a modification time in nanoseconds, the longest
// position.
ProgramState EveryKindOfEntry() {
    // The byte E9 opens a longer UTF-8 sequence, but a full stop follows it, so the name cannot be
    // decoded as UTF-8. It has to go through PathFromNative to keep that byte.
    const QString latin1Name = PathFromNative("/videos/caf\xe9.avi");
    ProgramState state;
    state.setResumePlayback(true);
    state.rememberResumePlace(latin1Name, kFile, {kLongestPosition, 0});
    state.rememberResumePlace(U("/動画/映画.mkv"), kFile, {72'000'000'000, 0});
    state.rememberResumePlace(QStringLiteral("/media/dvd/VIDEO_TS/VIDEO_TS.IFO"), kFile,
                              {12'345'678, 4});
    // The three choices that follow share one path and identity but differ in kind, so one file
    // entry has to hold all of them side by side.
    state.rememberTrackChoice(U("/アニメ/第1話.mkv"), kFile,
                              {TrackKind::Audio, false, "jpn", U("日本語"), "AAC", {}, 1});
    state.rememberTrackChoice(U("/アニメ/第1話.mkv"), kFile,
                              {TrackKind::Subtitle, true, {}, {}, {}, {}, -1});
    // The title holds quotes, a line break and a backslash, each of which JSON text must escape.
    state.rememberTrackChoice(U("/アニメ/第1話.mkv"), kFile,
                              {TrackKind::SecondSubtitle, false, "en", "\"Signs\"\n\\", "SubRip",
                               U("/アニメ/第1話.en.srt"), -1});
    state.rememberSubtitleDelayMs(latin1Name, kFile, -1500);
    state.rememberSoundDelayMs(U("Bluetooth ヘッドセット"), 200);
    return state;
}

// Each test gets its own fixture object and so its own empty temporary folder, which is deleted
// with its contents when the object goes. No test sees a state file left by another.
class StateFileTest : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test works on a path in a
    // folder that was not made.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString path(const QString& name) const { return dir_.filePath(name); }
    QString statePath() const { return path(QStringLiteral("namido3-state.json")); }
    // Hidden and system entries are listed too, so that a temporary file with a leading dot, a
    // pipe or a dangling link left by a save would show up. The names come back sorted, which lets
    // the tests compare them with a fixed list.
    QStringList entries(const QString& folder) const {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot |
                                      QDir::System);
    }
    // Reads through a new object, so what it returns comes from the disk and not from the memory
    // of the object that saved.
    static ProgramState Loaded(const QString& file) {
        ProgramStateFile stateFile(file);
        stateFile.load();
        return stateFile.state();
    }

    QTemporaryDir dir_;
};

TEST_F(StateFileTest, WhatIsSavedLoadsAgainExactly) {
    ProgramStateFile saved(statePath());
    saved.state() = EveryKindOfEntry();
    ASSERT_TRUE(saved.save(true));

    EXPECT_EQ(Loaded(statePath()), EveryKindOfEntry());
    // UTF-8 JSON that any reader takes.
    const QByteArray text = ReadFileBytes(statePath());
    // Decoding turns invalid bytes into the replacement character, which encodes to other bytes.
    // The round trip is therefore equal only if the whole text is valid UTF-8, in spite of the
    // undecodable path among the entries.
    EXPECT_TRUE(QString::fromUtf8(text).toUtf8() == text);
    const QJsonObject root = QJsonDocument::fromJson(text).object();
    EXPECT_EQ(root.value(QStringLiteral("format")).toString(), QStringLiteral("namido3-state"));
    EXPECT_EQ(root.value(QStringLiteral("version")).toInt(), 1);
    // The state file is alone in its folder: whatever the save used on the way is gone.
    EXPECT_EQ(entries(dir_.path()), QStringList{QStringLiteral("namido3-state.json")});
}

TEST_F(StateFileTest, AFileIsKnownAgainByItsSizeAndModificationTime) {
    const QString video = path(QStringLiteral("clip.mkv"));
    WriteFileBytes(video, "1234");
    const FileIdentity before = IdentityOfFile(video);
    ASSERT_TRUE(before.isValid());
    EXPECT_EQ(before.size, 4);
    {
        ProgramStateFile saved(statePath());
        saved.state().rememberResumePlace(video, before, {300'000'000, 0});
        ASSERT_TRUE(saved.save(true));
    }
    // The identity is taken from the disk anew, so this also shows that an untouched file gives
    // the same identity twice.
    EXPECT_TRUE(Loaded(statePath()).resumePlace(video, IdentityOfFile(video)));

    // The same size, one nanosecond later: another file.
    const struct timespec later[2] = {
        {0, UTIME_OMIT},
        {before.modifiedSeconds, (before.modifiedNanoseconds + 1) % 1'000'000'000}};
    // Only the modification time changes; UTIME_OMIT keeps the access time. The remainder keeps
    // the nanoseconds in range: 999,999,999 becomes 0 within the same second, which is still a
    // different time.
    ASSERT_EQ(::utimensat(AT_FDCWD, Native(video).constData(), later, 0), 0);
    EXPECT_FALSE(Loaded(statePath()).resumePlace(video, IdentityOfFile(video)));
    EXPECT_FALSE(IdentityOfFile(path(QStringLiteral("missing.mkv"))).isValid());
    // A folder exists and has a size and a time, yet it gets no valid identity, just like the
    // missing file.
    EXPECT_FALSE(IdentityOfFile(dir_.path()).isValid());
}

TEST_F(StateFileTest, ASaveThatChangesNothingWritesNothing) {
    // No file and nothing to remember: no file is made.
    ProgramStateFile empty(statePath());
    empty.load();
    // The result is true although no file appears: having nothing to write counts as success, not
    // as failure.
    EXPECT_TRUE(empty.save(true));
    EXPECT_FALSE(QFileInfo::exists(statePath()));

    ProgramStateFile first(statePath());
    first.state() = EveryKindOfEntry();
    ASSERT_TRUE(first.save(true));
    // The inode number tells whether a save took place. A real save puts a new file in place of
    // the old one, as the last check of this test expects, so an unchanged number means that
    // nothing was written.
    const ino_t inode = StatOf(statePath()).st_ino;
    ProgramStateFile again(statePath());
    again.load();
    EXPECT_TRUE(again.save(true));
    // Setting a value to what it already is must not count as a change, even though a remember
    // call was made.
    again.state().rememberSoundDelayMs(U("Bluetooth ヘッドセット"), 200); // as it was
    EXPECT_TRUE(again.save(true));
    EXPECT_EQ(StatOf(statePath()).st_ino, inode);

    again.state().rememberSoundDelayMs(QStringLiteral("hdmi"), 100);
    EXPECT_TRUE(again.save(true));
    EXPECT_NE(StatOf(statePath()).st_ino, inode);
}

// ---- Files that are no state file of this program ------------------------------------

QByteArray GoodText() {
    return SerializeProgramState(EveryKindOfEntry());
}

// The bytes come from a function, so listing the cases builds none of the texts; the test calls it
// once for the file and once for the parser.
struct DamagedCase {
    std::string name;
    std::function<QByteArray()> bytes;
};

class DamagedFile : public StateFileTest, public testing::WithParamInterface<DamagedCase> {};

// Ignored whole, and written whole at the next save even when nothing changed.
TEST_P(DamagedFile, CountsAsEmptyAndIsWrittenWholeAtTheNextSave) {
    WriteFileBytes(statePath(), GetParam().bytes());
    ProgramStateFile stateFile(statePath());
    stateFile.load();
    EXPECT_TRUE(stateFile.state().isEmpty());
    EXPECT_FALSE(ParseProgramState(GetParam().bytes()));

    // The state is empty here, as in the test where no file is made, but now there is a damaged
    // file on the disk. Loading it must leave the object knowing that the file needs replacing, or
    // this save would skip the write.
    EXPECT_TRUE(stateFile.save(true));
    EXPECT_EQ(ReadFileBytes(statePath()), SerializeProgramState(ProgramState()));
    // The same object goes on to save a normal change, so the damage has no effect past the first
    // rewrite.
    stateFile.state().rememberSoundDelayMs(QStringLiteral("sink"), 100);
    EXPECT_TRUE(stateFile.save(true));
    EXPECT_EQ(Loaded(statePath()).soundDelayMs(QStringLiteral("sink")), 100);
}

QByteArray WithMember(const char* key, const QJsonValue& value) {
    QJsonObject root = QJsonDocument::fromJson(GoodText()).object();
    // Inserting under an existing key replaces its value. All else in the document stays good, so
    // this one member alone must be what gets it rejected.
    root.insert(QString::fromLatin1(key), value);
    return QJsonDocument(root).toJson();
}

// Two of the cases cut two bytes off the good text, because it ends in a closing brace and a line
// break; removing the line break alone would leave valid JSON. The huge case puts both back after
// the padding, so only its size is wrong.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedFile,
    testing::Values(
        DamagedCase{"Empty", [] { return QByteArray(); }},
        DamagedCase{"Truncated", [] { return GoodText().left(GoodText().size() / 2); }},
        DamagedCase{"LastByteMissing", [] { return GoodText().chopped(2); }},
        DamagedCase{"NotJson", [] { return QByteArray("[SET]\r\nLOOP=1\r\n"); }},
        DamagedCase{"AList", [] { return QByteArray("[1, 2, 3]"); }},
        DamagedCase{"Null", [] { return QByteArray("null"); }},
        DamagedCase{"AnotherProgramsFile", [] { return WithMember("format", "mpv-watch-later"); }},
        DamagedCase{"NoFormat",
                    [] {
                        QJsonObject root = QJsonDocument::fromJson(GoodText()).object();
                        root.remove(QStringLiteral("format"));
                        return QJsonDocument(root).toJson();
                    }},
        DamagedCase{"NextVersion", [] { return WithMember("version", 2); }},
        DamagedCase{"VersionAsText", [] { return WithMember("version", "1"); }},
        DamagedCase{"VersionAsFraction", [] { return WithMember("version", 1.5); }},
        DamagedCase{"NotUtf8", [] { return QByteArray(GoodText()).replace("AAC", "A\xff\xfe"); }},
        // What a crash may leave of a file whose blocks were not yet written.
        DamagedCase{"Zeros", [] { return QByteArray(4096, '\0'); }},
        DamagedCase{"DeeplyNested",
                    [] { return QByteArray(100'000, '[') + QByteArray(100'000, ']'); }},
        // A good document, but larger than any the program writes.
        DamagedCase{
            "Huge",
            [] { return GoodText().chopped(2) + QByteArray(kLargestStateFile, ' ') + "}\n"; }}),
    test::CaseName());

// Within a good document an entry of the wrong shape is left out; the rest stay.
TEST_F(StateFileTest, EntriesOfTheWrongShapeAreLeftOutAndTheRestStay) {
    // The unknown members "future" and "unknown" must be passed over without rejecting the
    // document or the entry they stand in. The nanoseconds of /ns.mkv are one more than the
    // largest valid value, 999,999,999.
    const QByteArray text = R"({"format": "namido3-state", "version": 1, "future": {"x": 1},
      "resume": [
        {"path": "/good.mkv", "size": 10, "mtime": 5, "mtimeNs": 7, "position": 99,
         "unknown": true},
        {"path": "/good.mkv", "size": 10, "mtime": 5, "mtimeNs": 7, "position": 1},
        {"path": "/no-size.mkv", "mtime": 5, "mtimeNs": 7, "position": 1},
        {"path": "/negative.mkv", "size": -1, "mtime": 5, "mtimeNs": 7, "position": 1},
        {"path": "/text.mkv", "size": 1, "mtime": 5, "mtimeNs": 7, "position": "1"},
        {"path": "/fraction.mkv", "size": 1, "mtime": 5, "mtimeNs": 7, "position": 1.5},
        {"path": "/ns.mkv", "size": 1, "mtime": 5, "mtimeNs": 1000000000, "position": 1},
        {"path": "relative.mkv", "size": 1, "mtime": 5, "mtimeNs": 7, "position": 1},
        {"path": 7, "size": 1, "mtime": 5, "mtimeNs": 7, "position": 1},
        "not an object",
        {"path": "/dvd.ifo", "size": 1, "mtime": -5, "mtimeNs": 0, "position": 0,
         "dvdTitle": 500},
        {"path": "/big.mkv", "size": 1, "mtime": 5, "mtimeNs": 0, "position": 1e300}
      ],
      "fileTracks": [
        {"path": "/a.mkv", "size": 1, "mtime": 1, "mtimeNs": 0, "choices": [
          {"kind": "audio", "language": "jpn", "index": 2},
          {"kind": "audio", "language": "eng", "index": 0},
          {"kind": "chapter"},
          {"kind": "subtitle", "off": "yes"},
          {"kind": "subtitle", "off": true, "language": "ja", "index": 4}]},
        {"path": "/b.mkv", "size": 1, "mtime": 1, "mtimeNs": 0, "choices": "audio"},
        {"path": "/c.mkv", "size": 1, "mtime": 1, "mtimeNs": 0, "choices": [{"kind": 1}]}
      ],
      "folderTracks": {"folder": "/a"},
      "soundDelays": [{"device": "sink", "delayMs": 99999999999}, {"device": "", "delayMs": 5},
                      {"device": "zero", "delayMs": 0}]
    })";
    const std::optional<ProgramState> read = ParseProgramState(text);
    ASSERT_TRUE(read);
    const StateLists& lists = read->lists();
    // Of the twelve resume entries two remain. Fractions, text in place of numbers, a negative
    // size, a relative path and a position of 1e300 each cost the whole entry; they are not
    // rounded, converted or cut to a bound.
    ASSERT_EQ(lists.resume.size(), 2);
    // The path occurs twice, with positions 99 and 1. The first wins, in keeping with lists that
    // run from newest to oldest.
    EXPECT_EQ(lists.resume[0], (ResumeEntry{QStringLiteral("/good.mkv"), {10, 5, 7}, {99, 0}}));
    // A negative modification time, before 1970, is valid. The title number 500 is cut to the
    // largest allowed and does not cost the entry, unlike the values rejected above.
    EXPECT_EQ(lists.resume[1],
              (ResumeEntry{QStringLiteral("/dvd.ifo"), {1, -5, 0}, {0, kLastDvdTitle}}));
    // /b.mkv has text where its list of choices should be, and /c.mkv has a list with no usable
    // choice. A file left without choices is dropped altogether.
    ASSERT_EQ(lists.fileTracks.size(), 1);
    // Two audio choices stand in the file, "jpn" and then "eng"; one is kept for each kind, and it
    // is the first.
    TrackChoice japanese{TrackKind::Audio, false, "jpn", {}, {}, {}, 2};
    // A choice that is off carries nothing else, so the language "ja" and index 4 from the file
    // are cleared, the index to -1. The subtitle choice before it, with "off" as text, is dropped
    // and does not take its place as the first of its kind.
    TrackChoice off{TrackKind::Subtitle, true, {}, {}, {}, {}, -1};
    EXPECT_EQ(lists.fileTracks[0].choices, (QList<TrackChoice>{japanese, off}));
    // An object where a list belongs gives an empty list and leaves the other lists alone.
    EXPECT_TRUE(lists.folderTracks.isEmpty());
    // The delay 99,999,999,999 does not fit in 32 bits, so it must be bounded before it is
    // narrowed. A nameless device and a delay of zero are left out.
    EXPECT_EQ(lists.soundDelays,
              (QList<SoundDelayEntry>{{QStringLiteral("sink"), kLongestDelayMs}}));
}

// The resume switch is on only where the file says true; a hand-edited or
// foreign value leaves it off, as it starts.
TEST_F(StateFileTest, TheResumeSwitchIsOnOnlyWhereTheFileSaysTrue) {
    // Each first value is pasted into the document as raw JSON. So 1 is a number, and the value
    // with the escaped quotes is text that merely reads "true".
    const std::pair<const char*, bool> cases[] = {{"true", true},  {"false", false},
                                                  {"1", false},    {"\"true\"", false},
                                                  {"null", false}, {"{}", false}};
    for (const auto& [value, on] : cases) {
        SCOPED_TRACE(value);
        const QByteArray text =
            QByteArray(R"({"format": "namido3-state", "version": 1, "resumePlayback": )") + value +
            "}";
        const std::optional<ProgramState> read = ParseProgramState(text);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->resumePlayback(), on);
    }
    const std::optional<ProgramState> without =
        ParseProgramState(R"({"format": "namido3-state", "version": 1})");
    ASSERT_TRUE(without);
    EXPECT_FALSE(without->resumePlayback());

    // Switched on, and nothing else remembered: still a state worth its file.
    ProgramStateFile saved(statePath());
    // The switch alone must make the state count as not empty; otherwise this save would find
    // nothing to write and make no file.
    saved.state().setResumePlayback(true);
    ASSERT_TRUE(saved.save(true));
    EXPECT_TRUE(Loaded(statePath()).resumePlayback());
}

TEST_F(StateFileTest, AFileWithMoreEntriesThanTheBoundKeepsTheNewest) {
    QByteArray text = R"({"format": "namido3-state", "version": 1, "resume": [)";
    // One hundred entries too many. The file lists the newest first, so /v/0.mkv is the newest and
    // the last hundred are the ones to go.
    for (int n = 0; n < kRememberedFiles + 100; ++n) {
        text += (n ? "," : "") + QByteArray(R"({"path": "/v/)") + QByteArray::number(n) +
                R"(.mkv", "size": 1, "mtime": 1, "mtimeNs": 0, "position": 1})";
    }
    text += "]}";
    const std::optional<ProgramState> read = ParseProgramState(text);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->lists().resume.size(), kRememberedFiles);
    EXPECT_EQ(read->lists().resume.front().path, QStringLiteral("/v/0.mkv"));
    EXPECT_EQ(read->lists().resume.back().path,
              QStringLiteral("/v/%1.mkv").arg(kRememberedFiles - 1));
}

// Names of the longest kind, each byte not UTF-8: the whole would not fit the
// bound of what is read. What is written still loads, with the newest entries.
TEST_F(StateFileTest, AStateTooLargeForTheFileKeepsItsNewestEntries) {
    ProgramState state;
    for (int n = 0; n < kRememberedFiles; ++n) {
        QByteArray name = "/" + QByteArray::number(n) + "/";
        // Fills each path with FF bytes, which occur nowhere in UTF-8, up to exactly kLongestPath
        // bytes. For n = 5 the start "/5/" takes 3 bytes and the filling the rest; the number
        // keeps the paths distinct.
        name += QByteArray(kLongestPath - name.size(), '\xff');
        state.rememberResumePlace(PathFromNative(name), kFile, {n, 0});
    }
    // Makes sure that the state really is too large. If the bounds changed so that it fitted, the
    // test would otherwise prove nothing.
    ASSERT_GT(SerializeProgramState(state).size(), kLargestStateFile);
    ProgramStateFile stateFile(statePath());
    // The local state stays complete, so it can be compared below with what the save had to cut
    // down.
    stateFile.state() = state;
    ASSERT_TRUE(stateFile.save(true));

    EXPECT_LE(QFileInfo(statePath()).size(), kLargestStateFile);
    const ProgramState loaded = Loaded(statePath());
    // The save shortens the state in memory as well as the text, so the object and its file agree
    // afterwards.
    EXPECT_EQ(loaded, stateFile.state());
    ASSERT_FALSE(loaded.lists().resume.isEmpty());
    // The entry remembered last stands at the front and must survive; the cut is made at the old
    // end.
    EXPECT_EQ(loaded.lists().resume.front(), state.lists().resume.front());
    EXPECT_LT(loaded.lists().resume.size(), kRememberedFiles);
}

// ---- Paths that lead to something other than a plain file --------------------------

struct SpecialCase {
    std::string name;
    // Makes the state path lead to the thing; empty to skip.
    std::function<QString(const QString& statePath)> make;
};

class SpecialFile : public StateFileTest, public testing::WithParamInterface<SpecialCase> {};

// Read without end, a device or /proc would hang the start; a pipe would wait
// for a writer. None is read further than the bound, none is written.
TEST_P(SpecialFile, IsNeitherReadWithoutBoundNorWrittenThrough) {
    const QString leadsTo = GetParam().make(statePath());
    if (leadsTo.isEmpty())
        GTEST_SKIP() << "this machine cannot make it";
    // Taken after the case has made its link, pipe or folder, and compared again after the save.
    // For a link these are the values of the link itself, not of its target.
    const struct stat before = StatOf(statePath());
    ProgramStateFile stateFile(statePath());
    stateFile.load();
    EXPECT_TRUE(stateFile.state().isEmpty());
    stateFile.state().rememberSoundDelayMs(QStringLiteral("sink"), 100);
    // The result is not checked; what counts is that the call returns and that the thing at the
    // path is still the same one.
    stateFile.save(true);
    // The same link, pipe or folder, not a file put in its place.
    const struct stat after = StatOf(statePath());
    // The mode holds the type as well as the permissions, so a link or pipe turned into a plain
    // file shows here. The inode number also catches a replacement of the same type.
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_ino, before.st_ino);
}

QString LinkTo(const QString& target, const QString& statePath) {
    // The target is looked for first because a link can be made to something that does not exist.
    // Without /proc, for example, the case is skipped and does not run on a dangling link.
    if (!QFileInfo::exists(target) || !QFile::link(target, statePath))
        return QString();
    return target;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SpecialFile,
    testing::Values(
        SpecialCase{"LinkToDevZero",
                    [](const QString& at) { return LinkTo(QStringLiteral("/dev/zero"), at); }},
        SpecialCase{"LinkToDevUrandom",
                    [](const QString& at) { return LinkTo(QStringLiteral("/dev/urandom"), at); }},
        // A plain file by its type, whose size says 0 and whose reads go on for
        // gigabytes.
        SpecialCase{
            "LinkToPageMap",
            [](const QString& at) { return LinkTo(QStringLiteral("/proc/self/pagemap"), at); }},
        SpecialCase{"NamedPipe",
                    [](const QString& at) {
                        return ::mkfifo(Native(at).constData(), 0600) == 0 ? at : QString();
                    }},
        SpecialCase{"Folder", [](const QString& at) { return QDir().mkdir(at) ? at : QString(); }}),
    test::CaseName());

// ---- Saves that must not happen ----------------------------------------------------

TEST_F(StateFileTest, NothingIsWrittenWhileTheProgramIsNotOnAFixedDisk) {
    ProgramStateFile stateFile(statePath());
    stateFile.state() = EveryKindOfEntry();
    EXPECT_FALSE(stateFile.save(false));
    EXPECT_FALSE(QFileInfo::exists(statePath()));

    // A damaged file is normally rewritten at the next save. Here there is that reason and a real
    // change besides, and save(false) must still leave the bytes alone.
    WriteFileBytes(statePath(), "damaged");
    stateFile.load();
    stateFile.state().rememberSoundDelayMs(QStringLiteral("sink"), 100);
    EXPECT_FALSE(stateFile.save(false));
    EXPECT_EQ(ReadFileBytes(statePath()), "damaged");
}

// A prepare function may leave a guard in the variable passed to it, so that what it set up stays
// in force after it returns.
struct FailureCase {
    std::string name;
    // Prepares the folder; returns the state path, or an empty string to skip
    // the case where the machine cannot make the failure.
    std::function<QString(const QString& folder, std::unique_ptr<ImmutableGuard>& guard)> prepare;
};

class FailedSave : public StateFileTest, public testing::WithParamInterface<FailureCase> {};

// The old file whole, no file beside it, nothing thrown, and the state kept
// for a later save.
TEST_P(FailedSave, LeavesTheOldFileWhole) {
    // Held by the test body, so it lasts through the save and all checks. It is destroyed before
    // the fixture, and so before the temporary folder is deleted.
    std::unique_ptr<ImmutableGuard> guard;
    const QString file = GetParam().prepare(dir_.path(), guard);
    if (file.isEmpty())
        GTEST_SKIP() << "this file system cannot make the failure";
    const QString folder = QFileInfo(file).absolutePath();
    // Listed after the preparation, so only what the save leaves behind can differ. Where the
    // folder is really a plain file, the list is empty both times.
    const QStringList before = entries(folder);
    const QByteArray old = ReadFileBytes(file);

    ProgramStateFile stateFile(file);
    stateFile.load();
    // Without a change the save would have nothing to write and would return true, and the failure
    // would not be reached.
    stateFile.state().rememberSoundDelayMs(QStringLiteral("sink"), 100);
    EXPECT_FALSE(stateFile.save(true));
    EXPECT_EQ(ReadFileBytes(file), old);
    EXPECT_EQ(entries(folder), before);
    EXPECT_EQ(stateFile.state().soundDelayMs(QStringLiteral("sink")), 100);
}

QString Existing(const QString& folder) {
    const QString file = folder + QStringLiteral("/namido3-state.json");
    WriteFileBytes(file, GoodText());
    return file;
}

INSTANTIATE_TEST_SUITE_P(
    Table, FailedSave,
    testing::Values(FailureCase{"ReadOnlyFile",
                                [](const QString& folder, std::unique_ptr<ImmutableGuard>&) {
                                    // On Linux, replacing a file by renaming needs write
                                    // permission on the folder, not on the file, and root passes
                                    // both checks. Mode 0444 alone would not stop such a save, so
                                    // the expected failure means that the mode itself is
                                    // respected.
                                    const QString file = Existing(folder);
                                    ::chmod(Native(file).constData(), 0444);
                                    return file;
                                }},
                    FailureCase{"ImmutableFile",
                                [](const QString& folder, std::unique_ptr<ImmutableGuard>& guard) {
                                    const QString file = Existing(folder);
                                    guard = std::make_unique<ImmutableGuard>(file);
                                    return guard->active() ? file : QString();
                                }},
                    FailureCase{"ImmutableFolder",
                                [](const QString& folder, std::unique_ptr<ImmutableGuard>& guard) {
                                    const QString file = Existing(folder);
                                    // Linux lets nothing be created or renamed in an immutable
                                    // folder, but a file already in it can still be written in
                                    // place. The old bytes must stay, so writing in place is no
                                    // fallback.
                                    guard = std::make_unique<ImmutableGuard>(folder);
                                    return guard->active() ? file : QString();
                                }},
                    FailureCase{"FolderThatIsAFile",
                                [](const QString& folder, std::unique_ptr<ImmutableGuard>&) {
                                    // A plain file stands where the path needs a folder, so the
                                    // state file can neither exist nor be created, not even by
                                    // root.
                                    WriteFileBytes(folder + QStringLiteral("/plain"), "x");
                                    return folder + QStringLiteral("/plain/namido3-state.json");
                                }}),
    test::CaseName());

TEST_F(StateFileTest, ASaveThatDoesNotFitOnTheDiskLeavesTheOldFileWhole) {
    test::SmallDisk disk(64);
    if (!disk.isMounted())
        GTEST_SKIP() << "cannot mount a memory file system here";
    const QString file = disk.filePath(QStringLiteral("namido3-state.json"));
    // Written before the disk is filled, while there is still room for it.
    WriteFileBytes(file, GoodText());
    QFile filler(disk.filePath(QStringLiteral("filler")));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'f');
    // QFile buffers what it is given, so a write may succeed with the disk already full. The flush
    // after each block brings the error out and ends the loop.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();

    ProgramStateFile stateFile(file);
    stateFile.load();
    // Makes the new text far longer than the old one, so that it cannot fit in whatever little
    // room is left.
    for (int n = 0; n < kRememberedFiles; ++n)
        stateFile.state().rememberResumePlace(QStringLiteral("/v/%1.mkv").arg(n), kFile, {n, 0});
    EXPECT_FALSE(stateFile.save(true));
    EXPECT_EQ(ReadFileBytes(file), GoodText());
    // A partly written new file must be removed again, or it would be listed here as a third name.
    EXPECT_EQ(entries(QFileInfo(file).absolutePath()),
              (QStringList{QStringLiteral("filler"), QStringLiteral("namido3-state.json")}));
}

// ---- Files and links of other users --------------------------------------------------

struct OwnerCase {
    std::string name;
    bool viaLink;      // the state path is a link to the file
    bool linkIsOthers; // ... of another user
    bool fileIsOthers; // the file itself belongs to another user
    // The expected result of the save, and also whether the bytes of the file change.
    bool written;
};

class Owners : public StateFileTest, public testing::WithParamInterface<OwnerCase> {};

// A link planted by someone else must not redirect the save, and another
// user's file is theirs, also for root; this user's own link stays a link.
TEST_P(Owners, OnlyThisUsersFileIsWritten) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give files to another user";
    const OwnerCase& c = GetParam();
    // The kernel's own protection against following links of other users works in sticky folders
    // that everyone may write to. This folder is neither, so a refusal has to come from the
    // program.
    ASSERT_EQ(::chmod(Native(dir_.path()).constData(), 0700), 0);
    const QString file = c.viaLink ? path(QStringLiteral("elsewhere")) : statePath();
    // Written as root, so the file belongs to the user running the test until the case gives it
    // away.
    WriteFileBytes(file, GoodText());
    if (c.fileIsOthers) {
        ASSERT_EQ(::chown(Native(file).constData(), kOtherUser, kOtherUser), 0);
    }
    if (c.viaLink) {
        ASSERT_TRUE(QFile::link(file, statePath()));
    }
    if (c.linkIsOthers) {
        // lchown changes the owner of the link itself; chown would follow it and give away the
        // file.
        ASSERT_EQ(::lchown(Native(statePath()).constData(), kOtherUser, kOtherUser), 0);
    }

    ProgramStateFile stateFile(statePath());
    stateFile.load();
    EXPECT_EQ(stateFile.state(), EveryKindOfEntry()); // it may be read
    stateFile.state().rememberSoundDelayMs(QStringLiteral("sink"), 100);
    EXPECT_EQ(stateFile.save(true), c.written);
    // Looks at the file itself, also where the state path is a link. With an own link to an own
    // file the new bytes must therefore arrive in "elsewhere", while the next check wants the link
    // still there.
    EXPECT_EQ(ReadFileBytes(file) != GoodText(), c.written);
    EXPECT_EQ(QFileInfo(statePath()).isSymLink(), c.viaLink);
    // The file, plus the link where there is one. A temporary file left behind by the save would
    // raise the count.
    EXPECT_EQ(entries(dir_.path()).size(), c.viaLink ? 2 : 1);
}

// Both owners must be right: with a link of one's own to another user's file, or another user's
// link to a file of one's own, the save returns false.
INSTANTIATE_TEST_SUITE_P(Table, Owners,
                         testing::Values(OwnerCase{"OwnFile", false, false, false, true},
                                         OwnerCase{"FileOfAnotherUser", false, false, true, false},
                                         OwnerCase{"OwnLinkToOwnFile", true, false, false, true},
                                         OwnerCase{"LinkOfAnotherUser", true, true, false, false},
                                         OwnerCase{"LinkToAnotherUsersFile", true, false, true,
                                                   false}),
                         test::CaseName());

TEST_F(StateFileTest, ADanglingLinkOfAnotherUserCreatesNothing) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give files to another user";
    const QString target = path(QStringLiteral("would-be-created"));
    // The target does not exist, so nothing can be loaded. A save that followed the link would
    // create the file there, with the rights of root.
    ASSERT_TRUE(QFile::link(target, statePath()));
    ASSERT_EQ(::lchown(Native(statePath()).constData(), kOtherUser, kOtherUser), 0);
    ProgramStateFile stateFile(statePath());
    stateFile.load();
    stateFile.state().rememberSoundDelayMs(QStringLiteral("sink"), 100);
    EXPECT_FALSE(stateFile.save(true));
    EXPECT_FALSE(QFileInfo::exists(target));
}

// A file this user may write but not read (another program's doing) is not
// replaced unread: this run leaves it as it is. Run as another user than
// root, for whom every file is readable.
TEST_F(StateFileTest, AFileThatCannotBeReadIsNotReplaced) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to become another user";
    // The temporary folder is open to its owner alone. Mode 0711 lets the other user pass through
    // to "home", without which the child could not reach the file at all.
    ASSERT_EQ(::chmod(Native(dir_.path()).constData(), 0711), 0);
    const QString folder = path(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkdir(folder));
    // The other user owns this folder and so could replace the file in it. Folder permissions are
    // thus not what holds the save back; only the failed read can be.
    ASSERT_EQ(::chown(Native(folder).constData(), kOtherUser, kOtherUser), 0);
    const QString file = folder + QStringLiteral("/namido3-state.json");
    WriteFileBytes(file, GoodText());
    ASSERT_EQ(::chown(Native(file).constData(), kOtherUser, kOtherUser), 0);
    ASSERT_EQ(::chmod(Native(file).constData(), 0200), 0);

    // Giving up root cannot be undone, so it happens in a child process and the parent stays root
    // for its own checks and for later tests.
    const pid_t child = ::fork();
    if (child == 0) {
        // The group must go first, since after setuid the process no longer has the right to
        // change it. Exit code 2 marks a failed switch, apart from a failed check.
        if (::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0)
            ::_exit(2);
        ProgramStateFile stateFile(file);
        stateFile.load();
        // The child reports 1 if it loaded any resume entry or if the save succeeded, and 0
        // otherwise. It ends with _exit, which runs no destructors, so it does not delete the
        // temporary folder that the parent still uses.
        stateFile.state().rememberSoundDelayMs(QStringLiteral("sink"), 100);
        ::_exit(!stateFile.state().lists().resume.isEmpty() || stateFile.save(true) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit code, so this has to hold before the code is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFileBytes(file), GoodText());
}

TEST(StateFilePlace, BesideTheSettingsFile) {
    // The extension gives way to "-state.json": namido3.ini becomes namido3-state.json in the same
    // folder. The dots in ".config" and the characters outside ASCII stay as they are.
    EXPECT_EQ(StateFileBeside(U("/home/ユーザー/.config/namido3/namido3.ini")),
              U("/home/ユーザー/.config/namido3/namido3-state.json"));
    // With no extension to remove, the ending is simply added, so "player" becomes
    // "player-state.json".
    EXPECT_EQ(StateFileBeside(QStringLiteral("/opt/x/player")),
              QStringLiteral("/opt/x/player-state.json"));
}

} // namespace
} // namespace namido
