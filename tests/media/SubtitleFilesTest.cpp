// Which subtitle file belongs to a medium, what encoding its text is in, how
// an SSA/ASS script is cut into the events the renderer takes, and the timed
// cues a file's bytes give.
#include "media/subtitles/SubtitleFiles.h"
#include "media/subtitles/SubtitleFileCues.h"
#include "media/subtitles/SubtitleFileSource.h"
#include "media/subtitles/SubtitleText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <glib.h>
#include <gst/gst.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace namido::media {
namespace {

// One row of the choice: a medium's file name, the names in its folder in listed order, and the
// name that must be picked. The function sees names alone, so no file has to exist.
struct PickCase {
    const char* medium;
    QStringList entries;
    const char* expected;
};

class PickSubtitleFileTest : public ::testing::TestWithParam<PickCase> {};

TEST_P(PickSubtitleFileTest, PicksTheFileOfTheMedium) {
    const PickCase& c = GetParam();
    // The names go in through fromUtf8 because some tags are Japanese. The result comes back as a
    // std::string, so it is compared with the char pointer by content and a failure prints
    // readable text.
    EXPECT_EQ(pickSubtitleFile(QString::fromUtf8(c.medium), c.entries).toStdString(), c.expected);
}

// The rows on extensions list their winner last, m.ass after m.sub, m.smi, m.vtt and m.ssa, so
// picking the first fitting entry would fail them. Where tag and extension rank alike, as with
// movie.de.srt and movie.fr.srt, the first listed is expected, which is also the first by
// alphabet.
INSTANTIATE_TEST_SUITE_P(
    Names, PickSubtitleFileTest,
    ::testing::Values(
        PickCase{"movie.mkv", {"movie.mkv", "movie.srt"}, "movie.srt"},
        PickCase{"movie.mkv", {"movie.mkv", "other.srt", "movie.txt"}, ""},
        PickCase{"Movie.MKV", {"movie.SRT"}, "movie.SRT"},
        // Each extension; an earlier one wins.
        PickCase{"m.avi", {"m.sub", "m.smi", "m.vtt", "m.ssa", "m.ass"}, "m.ass"},
        PickCase{"m.avi", {"m.sub", "m.smi"}, "m.smi"},
        // A Japanese tag first, then none, then any other.
        PickCase{"movie.mkv", {"movie.en.srt", "movie.srt", "movie.ja.srt"}, "movie.ja.srt"},
        PickCase{"movie.mkv", {"movie.en.srt", "movie.srt"}, "movie.srt"},
        PickCase{"movie.mkv", {"movie.en.srt"}, "movie.en.srt"},
        PickCase{"movie.mkv", {"movie.srt", "movie.jpn.ass"}, "movie.jpn.ass"},
        PickCase{"movie.mkv", {"movie.srt", "movie.JA-JP.vtt"}, "movie.JA-JP.vtt"},
        PickCase{"movie.mkv", {"movie.srt", "movie.日本語.srt"}, "movie.日本語.srt"},
        PickCase{"movie.mkv", {"movie.de.srt", "movie.fr.srt"}, "movie.de.srt"},
        // Not a tag: another base name that merely starts alike.
        PickCase{"movie.mkv", {"movie2.srt", "movie.part.two.srt", "moviesrt"}, ""},
        // A medium with dots in its name; a subtitle file as the medium.
        PickCase{
            "my.movie.2020.mp4", {"my.movie.2020.ja.srt", "my.movie.srt"}, "my.movie.2020.ja.srt"},
        PickCase{"movie.srt", {"movie.srt"}, ""}));

TEST(SubtitleFileTest, KnowsSubtitleExtensionsInAnyCase) {
    for (const char* name : {"a.srt", "a.ASS", "b.Ssa", "c.vtt", "d.smi", "e.SUB"})
        EXPECT_TRUE(isSubtitleFile(QString::fromUtf8(name))) << name;
    // The last extension alone counts, so a.srt.mp4 is no subtitle, and a bare "srt" without a dot
    // has no extension at all.
    for (const char* name : {"a.mkv", "srt", "a.srt.mp4", "a.idx"})
        EXPECT_FALSE(isSubtitleFile(QString::fromUtf8(name))) << name;
    // This narrower check separates scripts from the other subtitle formats: x.srt fails it
    // although names with that extension pass isSubtitleFile.
    EXPECT_TRUE(isSsaFile(QStringLiteral("x.ASS")));
    EXPECT_FALSE(isSsaFile(QStringLiteral("x.srt")));
}

// Turns UTF-8 text into the bytes a file in another encoding would hold. The length must come from
// `written`, since UTF-16 puts a zero byte beside each ASCII character and a search for the
// terminator would stop after the first one. Encoding names that state their byte order, such as
// UTF-16LE, write no mark, so callers put it in front themselves. QByteArray copies the bytes,
// hence the g_free afterwards.
QByteArray encoded(const char* utf8, const char* encoding) {
    gsize written = 0;
    gchar* out = g_convert(utf8, -1, encoding, "UTF-8", nullptr, &written, nullptr);
    const QByteArray bytes(out, qsizetype(written));
    g_free(out);
    return bytes;
}

TEST(SubtitleEncodingTest, ByteOrderMarkThenUtf8ThenShiftJisThenLatin1) {
    const char* text = "1\n00:00:01,000 --> 00:00:02,000\n字幕のテスト\n";
    EXPECT_EQ(subtitleEncoding(QByteArray(text)), "UTF-8");
    EXPECT_EQ(subtitleEncoding(QByteArray("\xEF\xBB\xBF") + text), "UTF-8");
    EXPECT_EQ(subtitleEncoding(QByteArray("\xFF\xFE", 2) + encoded(text, "UTF-16LE")), "UTF-16LE");
    EXPECT_EQ(subtitleEncoding(QByteArray("\xFE\xFF", 2) + encoded(text, "UTF-16BE")), "UTF-16BE");
    // The Japanese characters in CP932 do not form valid UTF-8 sequences, so these bytes can only
    // be recognised once UTF-8 has been ruled out.
    EXPECT_EQ(subtitleEncoding(encoded(text, "CP932")), "CP932");
    // Latin-1 that is no Shift-JIS: 0xE9 leads a pair there, which a blank cannot end.
    EXPECT_EQ(subtitleEncoding(QByteArray("caf\xE9 au lait")), "ISO-8859-1");
    // Empty input has neither a mark nor a byte that breaks UTF-8, so it must settle on UTF-8 and
    // not fall through to a later guess.
    EXPECT_EQ(subtitleEncoding(QByteArray()), "UTF-8");
}

TEST(SubtitleEncodingTest, TheTextReadsTheSameInEveryEncoding) {
    // The last two characters tell CP932 from plain Shift-JIS: the circled digit exists only in
    // the vendor's extension, and the wave is the fullwidth tilde that CP932 maps to, where
    // Shift-JIS tables give a different wave dash.
    const char* text = "字幕のテスト ① ～";
    const QString expected = QString::fromUtf8(text);
    EXPECT_EQ(subtitleText(QByteArray(text)), expected);
    EXPECT_EQ(subtitleText(QByteArray("\xEF\xBB\xBF") + text), expected);
    EXPECT_EQ(subtitleText(QByteArray("\xFF\xFE", 2) + encoded(text, "UTF-16LE")), expected);
    EXPECT_EQ(subtitleText(encoded(text, "CP932")), expected);
    // The lone 0xE9 at the end would be half a pair in Shift-JIS. Nothing else in these bytes
    // points to Japanese, so it is read as Latin-1 and gives é, not a replacement character.
    EXPECT_EQ(subtitleText(QByteArray("caf\xE9")), QStringLiteral("café"));
}

// Writes each 16-bit unit as two bytes in the chosen order, without a mark. A character outside
// the basic plane is already two units in a QString: 😀 is D83D DE00 and becomes 3D D8 00 DE in
// little endian.
QByteArray utf16(const QString& text, bool bigEndian) {
    QByteArray bytes;
    for (const QChar unit : text) {
        const char high = char(unit.unicode() >> 8);
        const char low = char(unit.unicode() & 0xFF);
        // The explicit length of 1 matters: `high` and `low` are single characters without a
        // terminator, and either may be zero. The digit 1 is 0x0031, so it gives 00 31 in big
        // endian and 31 00 in little endian.
        bytes += bigEndian ? QByteArray{&high, 1} + low : QByteArray{&low, 1} + high;
    }
    return bytes;
}

// Damage costs the characters it touches, never the rest of the file.
struct DamagedTextCase {
    // Becomes the last part of the test's name, so it may hold only letters and digits here and
    // must differ from the other rows.
    const char* name;
    QByteArray bytes;
    // Checked apart from the text, so a row shows whether the damage misled the choice of encoding
    // or only the decoding.
    const char* encoding;
    QString expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DamagedTextCase. Without it a failing row would be printed as the raw bytes of the struct.
void PrintTo(const DamagedTextCase& c, std::ostream* out) {
    *out << c.name;
}

class DamagedSubtitleTextTest : public ::testing::TestWithParam<DamagedTextCase> {};

TEST_P(DamagedSubtitleTextTest, BadUnitsBecomeReplacementCharacters) {
    const DamagedTextCase& c = GetParam();
    EXPECT_EQ(subtitleEncoding(c.bytes).toStdString(), c.encoding);
    EXPECT_EQ(subtitleText(c.bytes).toStdString(), c.expected.toStdString());
}

// Mixes ASCII and Japanese on purpose. In UTF-16 the digits and line breaks carry a zero byte,
// second in little endian and first in big endian, so the byte order shows even in the rows
// without a mark.
const QString kCueText = QStringLiteral("1\n00:00:01,000 --> 00:00:02,000\n字幕のテスト\n");
const QString kReplaced = QString(QChar::ReplacementCharacter);

// The literal "\xFF" "end" is split because a hex escape would swallow the following e. The lone
// surrogate, 00 D8 in little endian, is the unit D800 followed by a plain letter instead of its
// second half; its length is given because it starts with a zero byte. The odd-length row ends in
// half a unit, and the Shift-JIS row in a lead byte without its partner. Each of these costs
// exactly one replacement character, and a mark at the front never appears in the expected text.
INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedSubtitleTextTest,
    ::testing::Values(
        DamagedTextCase{"Utf8MarkAndABadByte",
                        "\xEF\xBB\xBF" + kCueText.toUtf8() +
                            "\xFF"
                            "end",
                        "UTF-8", kCueText + kReplaced + "end"},
        DamagedTextCase{"Utf8WithoutMarkAndAStrayByte",
                        kCueText.repeated(3).toUtf8() + "\x81" + kCueText.toUtf8(), "UTF-8",
                        kCueText.repeated(3) + kReplaced + kCueText},
        DamagedTextCase{"Utf16LoneSurrogate",
                        "\xFF\xFE" + utf16(kCueText, false) + QByteArray("\x00\xD8", 2) +
                            utf16(QStringLiteral("end"), false),
                        "UTF-16LE", kCueText + kReplaced + "end"},
        DamagedTextCase{"Utf16PairKept", "\xFF\xFE" + utf16(QStringLiteral("😀 ok"), false),
                        "UTF-16LE", QStringLiteral("😀 ok")},
        DamagedTextCase{"Utf16OddLength", "\xFE\xFF" + utf16(kCueText, true) + 'x', "UTF-16BE",
                        kCueText + kReplaced},
        DamagedTextCase{"Utf16LittleEndianWithoutMark", utf16(kCueText, false), "UTF-16LE",
                        kCueText},
        DamagedTextCase{"Utf16BigEndianWithoutMark", utf16(kCueText, true), "UTF-16BE", kCueText},
        DamagedTextCase{
            "ShiftJisWithALostSecondByte",
            encoded("1\n00:00:01,000 --> 00:00:02,000\n日本語の字幕のテストです\n", "CP932") +
                "\x82",
            "CP932",
            QStringLiteral("1\n00:00:01,000 --> 00:00:02,000\n日本語の字幕のテストです\n") +
                kReplaced}),
    [](const ::testing::TestParamInfo<DamagedTextCase>& info) {
        return std::string(info.param.name);
    });

TEST(SsaScriptTest, CutsTheScriptIntoItsHeaderAndTimedEvents) {
    // The script mixes two good events, written in reverse order of time, with lines that must
    // vanish: a Comment, a Dialogue whose start is unreadable and one that breaks off after its
    // second field.
    const QString text = QStringLiteral(
        "[Script Info]\r\nScriptType: v4.00+\r\n\r\n[V4+ Styles]\r\n"
        "Format: Name, Fontsize\r\nStyle: Default,20\r\n\r\n[Events]\r\n"
        "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\r\n"
        "Comment: 0,0:00:00.00,0:00:09.00,Default,,0,0,0,,not shown\r\n"
        "Dialogue: 1,0:00:02.50,0:00:03.00,Default,,0,0,0,,Later, with a comma\r\n"
        "Dialogue: 0,0:00:00.50,0:00:01.25,Default,,0,0,0,,{\\pos(60,50)}First\r\n"
        "Dialogue: 0,broken,0:00:01.00,Default,,0,0,0,,skipped\r\n"
        "Dialogue: 0,0:00:05.00\r\n");
    const SsaScript script = parseSsaScript(text);
    EXPECT_TRUE(script.v4Plus);
    EXPECT_TRUE(script.header.contains("[V4+ Styles]"));
    // The Format line of the events stays in the header although it stands in the [Events]
    // section; only the Comment and Dialogue lines are taken out.
    EXPECT_TRUE(script.header.contains("Format: Layer, Start, End"));
    EXPECT_FALSE(script.header.contains("Dialogue"));
    EXPECT_FALSE(script.header.contains("Comment"));
    ASSERT_EQ(script.events.size(), 2);
    // Events come out sorted by start: the one at 0:00:00.50 precedes the one at 0:00:02.50 that
    // was written before it.
    EXPECT_EQ(script.events[0].startMs, 500);
    EXPECT_EQ(script.events[0].endMs, 1250);
    // A chunk begins with the event's number in file order, counted from 0, then has the remaining
    // fields without Start and End. This event was the second Dialogue on layer 0, hence "1,0";
    // the Comment line is not counted.
    EXPECT_EQ(script.events[0].chunk, QByteArray("1,0,Default,,0,0,0,,{\\pos(60,50)}First"));
    EXPECT_EQ(script.events[1].startMs, 2500);
    // Text is the last field of the Format line, so splitting ends there and the comma inside the
    // text survives. The leading "0,1" is file position 0 and layer 1.
    EXPECT_EQ(script.events[1].chunk, QByteArray("0,1,Default,,0,0,0,,Later, with a comma"));
}

TEST(SsaScriptTest, AnOlderScriptAndFieldsInAnotherOrder) {
    // Start and End stand first here and Marked replaces Layer, so the fields have to be found
    // through the Format line and not by fixed positions. Marked=0 is carried into the chunk
    // whole.
    const SsaScript script = parseSsaScript(QStringLiteral(
        "[Script Info]\nScriptType: v4.00\n[V4 Styles]\n[Events]\n"
        "Format: Start, End, Marked, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
        "Dialogue: 0:00:01.00,0:00:02.00,Marked=0,Default,,0,0,0,,Old\n"));
    EXPECT_FALSE(script.v4Plus);
    ASSERT_EQ(script.events.size(), 1);
    EXPECT_EQ(script.events[0].startMs, 1000);
    EXPECT_EQ(script.events[0].chunk, QByteArray("0,Marked=0,Default,,0,0,0,,Old"));
}

// A subtitle file is read to its end, but never past the largest one there
// is, whatever size the file tells, and only when it is a plain file: a link
// may lead to a file of /proc (which tells a size of 0 and has no end in
// practice), a device or a FIFO (whose reader would wait for a writer).
TEST(ReadSubtitleFileTest, ReadsPlainFilesUpToTheLargest) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Gives the name in the file system's encoding, as both the POSIX calls and readSubtitleFile
    // take it.
    const auto path = [&](const char* name) {
        return QFile::encodeName(folder.filePath(QString::fromUtf8(name)));
    };
    // The lambda returns nothing because a failing ASSERT leaves its function with a plain return;
    // it ends this lambda, not the test around it.
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(folder.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    };
    write("cues.srt", "1\n00:00:01,000 --> 00:00:02,000\ncue\n");
    // This file and the next pin the limit on both sides: exactly kLargestSubtitleFile bytes are
    // read, one byte more is refused.
    write("largest.srt", QByteArray(kLargestSubtitleFile, 'x'));
    write("too-large.srt", QByteArray(kLargestSubtitleFile + 1, 'x'));
    ASSERT_EQ(::symlink("/proc/self/pagemap", path("pagemap.srt").constData()), 0);
    ASSERT_EQ(::symlink("/dev/zero", path("zero.srt").constData()), 0);
    ASSERT_EQ(::symlink(path("cues.srt").constData(), path("link.srt").constData()), 0);
    // No writer ever opens this FIFO, so a reader that did a plain blocking open would hang the
    // test instead of failing it.
    ASSERT_EQ(::mkfifo(path("fifo.srt").constData(), 0600), 0);
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("folder.srt")));

    // The fallback differs from the file's content, so a refused read shows up as "(none)" in the
    // failure message.
    EXPECT_EQ(readSubtitleFile(path("cues.srt")).value_or("(none)"),
              QByteArray("1\n00:00:01,000 --> 00:00:02,000\ncue\n"));
    // A link as such is allowed; what counts is the file it leads to. Two refusals would also
    // compare equal, but the check above has already pinned the content of cues.srt.
    EXPECT_EQ(readSubtitleFile(path("link.srt")), readSubtitleFile(path("cues.srt")));
    EXPECT_EQ(readSubtitleFile(path("largest.srt")).value_or(QByteArray()).size(),
              kLargestSubtitleFile);
    for (const char* refused :
         {"too-large.srt", "pagemap.srt", "zero.srt", "fifo.srt", "folder.srt", "missing.srt"})
        EXPECT_FALSE(readSubtitleFile(path(refused)).has_value()) << refused;
    EXPECT_FALSE(readSubtitleFile(QByteArray()).has_value());
}

// Times no medium reaches, or that the arithmetic of the cues cannot carry,
// drop their event; the others stay.
TEST(SsaScriptTest, EventsWithTimesOutOfRangeAreDropped) {
    // One bad time per event, in either Start or End. Forms such as 1e20, inf and 0x10 are
    // included because a general floating-point reader like strtod accepts them.
    QString text = QStringLiteral("[Events]\nFormat: Layer, Start, End, Style, Text\n");
    for (const char* times :
         {"9999999999999999:00:00.00,0:00:04.00", "0:00:00.00,9999999999999999:00:00.00",
          "0:00:1e20,0:00:04.00", "0:99999999999999999999:00.00,0:00:04.00",
          "0:00:-1.00,0:00:04.00", "0:00:inf,0:00:04.00", "-1:00:00.00,0:00:04.00",
          "0:00:0x10,0:00:04.00",
          // Hours whose milliseconds wrap round to a few seconds in 64 bits.
          "5124095576031:00:00.00,5124095576031:00:01.00"})
        text += QStringLiteral("Dialogue: 0,%1,Default,out of range\n").arg(QLatin1String(times));
    // The first line keeps the largest time tried here, with equal start and end, so an event of
    // no length is not dropped. The second has a single decimal, which is a fraction of a second:
    // 1.5 gives 1500 ms, not 1005.
    text += QStringLiteral("Dialogue: 0,99999:59:59.99,99999:59:59.99,Default,far\n"
                           "Dialogue: 0,0:00:01.5,0:00:02.25,Default,kept\n");
    const SsaScript script = parseSsaScript(text);
    ASSERT_EQ(script.events.size(), 2);
    EXPECT_EQ(script.events[0].startMs, 1500);
    EXPECT_EQ(script.events[0].endMs, 2250);
    // The far event comes second because of the sort, though it was written first. Its start is
    // 359999999 s, or 359999999990 ms with the hundredths; the qint64 factor keeps that product
    // from overflowing an int.
    EXPECT_EQ(script.events[1].startMs, ((99999 * 60 + 59) * 60 + 59) * qint64(1000) + 990);
}

// A cue as a test writes it down: start and duration in milliseconds, text.
using Cue = std::tuple<qint64, qint64, std::string>;

// Takes raw bytes the whole way, through decoding and then parsing, and cuts the nanosecond times
// to milliseconds so that rows can be written by hand.
std::vector<Cue> cuesOf(const QByteArray& bytes, bool ssaScript) {
    // Repeated calls do nothing, so each row can make sure GStreamer is ready without a shared
    // set-up.
    gst_init(nullptr, nullptr);
    const TimedSubtitles timed = subtitleFileCues(subtitleText(bytes), ssaScript);
    // Caps are expected even when there are no cues, as in the rows for empty files.
    EXPECT_TRUE(timed.caps);
    std::vector<Cue> cues;
    for (const TimedCue& cue : timed.cues)
        cues.emplace_back(qint64(cue.start / GST_MSECOND), qint64(cue.duration / GST_MSECOND),
                          cue.data.toStdString());
    return cues;
}

struct CueCase {
    const char* name;
    QByteArray bytes;
    // Only SSA/ASS is announced from outside. The parser gets no file name, so it has to tell the
    // other formats apart by their text.
    bool ssaScript;
    // The second number is a duration, not an end: 00:00:00,500 --> 00:00:01,000 is {500, 500}.
    // Formats without an end of their own run to the next cue, for at most 5000 ms in the TmPlayer
    // row, where a cue at 2000 followed by one at 20000 lasts 5000.
    std::vector<Cue> expected;
};

class SubtitleFileCuesTest : public ::testing::TestWithParam<CueCase> {};

TEST_P(SubtitleFileCuesTest, GivesTheCuesThatHaveText) {
    EXPECT_EQ(cuesOf(GetParam().bytes, GetParam().ssaScript), GetParam().expected);
}

// Placed after an empty or damaged cue to show that parsing goes on behind it.
const QByteArray kSecondCue("2\n00:00:01,000 --> 00:00:02,000\nSecond\n\n");

// A cue without text gives no entry at all rather than an empty one, and a file of nothing but a
// byte order mark counts as empty.
INSTANTIATE_TEST_SUITE_P(
    Files, SubtitleFileCuesTest,
    ::testing::Values(
        CueCase{"SubRip",
                QByteArray("1\n00:00:00,500 --> 00:00:01,000\nFirst\n\n") + kSecondCue,
                false,
                {{500, 500, "First"}, {1000, 1000, "Second"}}},
        CueCase{"EmptySubRip", QByteArray(), false, {}},
        CueCase{"Utf8MarkOnly", QByteArray("\xEF\xBB\xBF"), false, {}},
        CueCase{"Utf16MarkOnly", QByteArray("\xFF\xFE"), false, {}},
        CueCase{"FirstCueWithoutText",
                QByteArray("1\n00:00:00,500 --> 00:00:01,000\n\n") + kSecondCue,
                false,
                {{1000, 1000, "Second"}}},
        CueCase{"EmptyWebVtt", QByteArray(), false, {}},
        CueCase{
            "WebVttCueWithoutText", QByteArray("WEBVTT\n\n00:00.500 --> 00:01.000\n\n"), false, {}},
        CueCase{"EmptyScript", QByteArray(), true, {}}),
    [](const ::testing::TestParamInfo<CueCase>& info) { return std::string(info.param.name); });

// Each format the program reads, and the damage each cue survives on its own:
// a cue whose time cannot be read is skipped, the cues after it stay.
INSTANTIATE_TEST_SUITE_P(
    Formats, SubtitleFileCuesTest,
    ::testing::Values(
        CueCase{"SubRipAfterTimesOutOfRange",
                QByteArray("1\n99999999999:00:00,000 --> 99999999999:00:01,000\noverflow\n\n"
                           "2\n-00:00:01,000 --> 00:00:01,000\nnegative\n\n"
                           "3\n00:00:03,000 --> 00:00:02,000\nbackwards\n\n"
                           "4\n00:00:0x,000 --> 00:00:01,000\nnot a number\n\n"
                           "5\n00:00:00,500 --> 00:00:01,000\nFirst\n\n") +
                    kSecondCue,
                false,
                {{500, 500, "First"}, {1000, 1000, "Second"}}},
        CueCase{"SubRipWithoutEmptyLines",
                QByteArray("1\r\n00:00:00,500 --> 00:00:01,000\r\nFirst\r\n"
                           "2\r\n00:00:01,000 --> 00:00:02,000\r\nSecond\r\nline two\r\n"),
                false,
                {{500, 500, "First"}, {1000, 1000, "Second\nline two"}}},
        CueCase{"SubRipMarkup",
                QByteArray("1\n0:00:00.5 --> 0:00:01,25 X1:10 X2:20\n{\\an8}<i>A & B</i> <3 "
                           "<font color=\"red\">C</font> <b><u>D</b>\nE --> F\n\n"),
                false,
                {{500, 750, "<i>A &amp; B</i> &lt;3 C <b><u>D</u></b>\nE --&gt; F"}}},
        CueCase{"SubRipUtf16WithoutMark",
                utf16(QStringLiteral("1\n00:00:01,000 --> 00:00:02,000\n字\n\n"), false),
                false,
                {{1000, 1000, "字"}}},
        CueCase{"WebVtt",
                QByteArray("WEBVTT - a title\n\nNOTE a note\nover two lines\n\nSTYLE\n::cue {}\n\n"
                           "intro\n00:00.500 --> 00:01.000 align:start line:0\n"
                           "<v Roger>Hi</v> &amp; <c.yellow>bye</c> &lt;3 &nbsp;\n\n"
                           "01:00:00.000 --> 01:00:02.000\n<i>later</i><00:00:01.000>\n"),
                false,
                {{500, 500, "Hi &amp; bye &lt;3 \xC2\xA0"}, {3600000, 2000, "<i>later</i>"}}},
        CueCase{"Sami",
                QByteArray("<SAMI>\n<HEAD><STYLE TYPE=\"text/css\"><!--\nP { color: white }\n-->"
                           "</STYLE></HEAD>\n<BODY>\n<SYNC Start=500><P Class=JAJP>Line\n one<br>"
                           "<font color=\"#00FF00\">two</font> &amp;\n<SYNC Start=1500><P "
                           "Class=JAJP>&nbsp;\n<SYNC Start=x><P>unreadable time\n"
                           "<SYNC Start=3000><P><i>last</i>\n</BODY>\n</SAMI>\n"),
                false,
                {{500, 1000, "Line one\n<span foreground=\"#00ff00\">two</span> &amp;"},
                 {3000, 5000, "<i>last</i>"}}},
        CueCase{"MicroDvd",
                QByteArray("{1}{1}25\n{99999999999999999999}{99999999999999999999}far\n"
                           "{25}{50}{y:i}one|{Y:b}{s:20}two|{c:$0000FF}three\n{75}{}open\n"
                           "{100}{125}/slanted\n"),
                false,
                {{1000, 1000,
                  "<span style=\"italic\">one</span>\n<span weight=\"bold\" size=\"20480\">"
                  "two</span>\n<span weight=\"bold\" foreground=\"#ff0000\">three</span>"},
                 {3000, 1000, "open"},
                 {4000, 1000, "<span style=\"italic\">slanted</span>"}}},
        CueCase{"MicroDvdAtItsDefaultRate", QByteArray("{24}{48}a\n"), false, {{1001, 1001, "a"}}},
        CueCase{"Mpl2",
                QByteArray("[5][10]one|/two\n[x][20]bad\n[20][25]three\n"),
                false,
                {{500, 500, "one\n<span style=\"italic\">two</span>"}, {2000, 500, "three"}}},
        CueCase{"SubViewer",
                QByteArray("[INFORMATION]\n[TITLE]x\n[END INFORMATION]\n[SUBTITLE]\n"
                           "00:00:00.50,00:00:01.00\none[br]two <b>\n\n"
                           "00:00:02.00,00:00:03.00\nthree\n"),
                false,
                {{500, 500, "one\ntwo &lt;b&gt;"}, {2000, 1000, "three"}}},
        CueCase{"TmPlayer",
                QByteArray("0:00:01:one|two\n0:00:02,1=three\n0:00:02,2=four\n0:00:20=five\n"),
                false,
                {{1000, 1000, "one\ntwo"}, {2000, 5000, "three\nfour"}, {20000, 5000, "five"}}},
        CueCase{"MpSub",
                QByteArray("TITLE=x\nFORMAT=TIME\n\n0.5 0.5\none\n\n1e9 1\nbad\n\n1 1.5\ntwo\n"),
                false,
                {{500, 500, "one"}, {2000, 1500, "two"}}},
        CueCase{"UnknownText", QByteArray("just some text\nwithout any times\n"), false, {}}),
    [](const ::testing::TestParamInfo<CueCase>& info) { return std::string(info.param.name); });

// A large file, in CRLF lines with cues of two lines, read whole and in order:
// the parser is handed it piece by piece, and no cue may break at a piece's
// border.
TEST(SubtitleFileCuesTest, ALargeFileGivesEveryCue) {
    // One cue a second, the last at 08:19:59, makes a file well above the 1 MiB demanded below, so
    // a cue split at a border between pieces would show up as a wrong or missing entry.
    constexpr int kCues = 30000;
    QByteArray file;
    std::vector<Cue> expected;
    for (int i = 0; i < kCues; ++i) {
        const qint64 start = qint64(i) * 1000;
        // Start and end share this time and differ only in the milliseconds added later, 000 and
        // 500, which makes each cue 500 ms long.
        const QByteArray time = QString::asprintf("%02lld:%02lld:%02lld", start / 3600000,
                                                  start / 60000 % 60, start / 1000 % 60)
                                    .toUtf8();
        const std::string text = "Cue " + std::to_string(i);
        file += QByteArray::number(i + 1) + "\r\n" + time + ",000 --> " + time + ",500\r\n" +
                QByteArray::fromStdString(text) + "\r\nline two\r\n\r\n";
        // The file separates the two lines with CRLF, but the cue must hold a bare line feed.
        expected.emplace_back(start, 500, text + "\nline two");
    }
    ASSERT_GT(file.size(), 1024 * 1024);
    const std::vector<Cue> cues = cuesOf(file, false);
    // The sizes must agree before the loop, which indexes `expected` by the length of `cues`.
    ASSERT_EQ(cues.size(), expected.size());
    // Stops at the first difference, since one lost cue would shift all those after it and report
    // thousands of failures.
    for (std::size_t i = 0; i < cues.size(); ++i)
        ASSERT_EQ(cues[i], expected[i]) << "cue " << i;
}

} // namespace
} // namespace namido::media
