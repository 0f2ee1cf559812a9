/*
 * Drives TMemIniFileW through real files in a temporary folder and compares exact bytes and
 * values. One table feeds file bytes, applies a change and checks what a save writes; a second
 * checks how integer text is read. The other tests cover wide text, listings, line building,
 * destruction without a save and a file held by another process. The object loads the file in its
 * constructor and then works in memory, so the disk changes at SaveFile, not at a write call or on
 * destruction. That is why bytes are written first, the object is made second and the save comes
 * last.
 */
#include "unicode/TextCodecs.h"
#include "unicode/wsMemIni.h"
#include "unicode/wsStream.h"

#include "UnicodeTestSupport.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <climits>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

namespace namido {
namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;

using test::U;

// The section a save adds when the input has no [UNICODE] section: the marker under the key "+",
// then the blank line that ends a section. Where the input already has that section, in either
// case of letters, the marker goes into it in place instead.
QByteArray MarkerSection() {
    return "[UNICODE]\r\n+=" + UnicodeMarker() + "\r\n\r\n";
}

// gtest makes a new fixture object for each test and each table row, so every run has its own
// folder and sees no file from another run.
class IniTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    // Names the file without creating it; a test that does not call iniOf starts with no settings
    // file.
    QString iniPath() const { return dir_.filePath(QStringLiteral("namido3.ini")); }
    // The file with `bytes` and an INI object that has read it.
    std::unique_ptr<TMemIniFileW> iniOf(const QByteArray& bytes) {
        // Has to come before the construction, since the constructor is what reads the file.
        WriteFileBytes(iniPath(), bytes);
        // Held by pointer so that a test can end the object early with reset() and check what
        // outlives it.
        return std::make_unique<TMemIniFileW>(iniPath());
    }

    QTemporaryDir dir_;
};

// One row: the bytes on disk, a change made in memory, and the bytes expected after the save.
struct RoundTripCase {
    const char* name;
    std::optional<QByteArray> file; // nullopt: no file yet
    // Runs between the load and the save. Rows with NoChange show what loading and saving alone do
    // to a file.
    std::function<void(TMemIniFileW&)> change;
    // The whole file, compared byte for byte, so the CRLF line ends, the blank line after each
    // section and the marker all have to be spelled out.
    QByteArray saved;
};

void NoChange(TMemIniFileW&) {}

class IniRoundTrip : public IniTest, public testing::WithParamInterface<RoundTripCase> {};

TEST_P(IniRoundTrip, SavesTheExpectedBytes) {
    const RoundTripCase& c = GetParam();
    // Without bytes the path stays absent, which makes the save create the file.
    if (c.file)
        WriteFileBytes(iniPath(), *c.file);
    {
        TMemIniFileW ini(iniPath());
        c.change(ini);
        ini.SaveFile();
    }
    EXPECT_EQ(ReadFileBytes(iniPath()), c.saved);
    // What the program wrote once reads back to the same bytes.
    TMemIniFileW again(iniPath());
    // No change is made here, so a difference would mean that a saved file is not stable: for
    // example a second marker or one more blank line at each save.
    again.SaveFile();
    EXPECT_EQ(ReadFileBytes(iniPath()), c.saved);
}

// Inputs with zero bytes pass a length, because a bare literal would end at its first zero. The
// UTF-16 row has 2 mark bytes and 10 characters of 2 bytes, so 22; its \0001 is the zero byte \000
// followed by the digit 1. In the UTF-8 mark row the first line no longer starts with a bracket,
// so [SET] and LOOP=1 both count as text before the first section and go. Where names are equal, a
// write or a removal reaches the last one.
INSTANTIATE_TEST_SUITE_P(
    Table, IniRoundTrip,
    testing::Values(
        RoundTripCase{"NewFile", std::nullopt,
                      [](TMemIniFileW& ini) { ini.WriteBoolValue("SET", "LOOP", true); },
                      "[SET]\r\nLOOP=1\r\n\r\n" + MarkerSection()},
        RoundTripCase{"CaseInsensitiveSectionAndKey", "[set]\r\nloop=0\r\n",
                      [](TMemIniFileW& ini) { ini.WriteBoolValue("SET", "LOOP", true); },
                      "[set]\r\nLOOP=1\r\n\r\n" + MarkerSection()},
        RoundTripCase{
            "TwoSetSectionsWriteReachesTheSecond", "[SET]\r\nA=1\r\n[X]\r\nB=1\r\n[SET]\r\nA=2\r\n",
            [](TMemIniFileW& ini) { ini.WriteIntValue("SET", "A", 3); },
            "[SET]\r\nA=1\r\n\r\n[X]\r\nB=1\r\n\r\n[SET]\r\nA=3\r\n\r\n" + MarkerSection()},
        RoundTripCase{"VolTwiceWriteReplacesTheSecond", "[KNOB]\r\nVOL=10\r\nVOL=20\r\n",
                      [](TMemIniFileW& ini) { ini.WriteIntValue("KNOB", "VOL", 30); },
                      "[KNOB]\r\nVOL=10\r\nVOL=30\r\n\r\n" + MarkerSection()},
        RoundTripCase{"BlanksAroundEqualsGo", "[KNOB]\r\n VOL = 60 \r\n", NoChange,
                      "[KNOB]\r\nVOL=60\r\n\r\n" + MarkerSection()},
        RoundTripCase{"CommentsBlankLinesAndTextBeforeFirstSectionGo",
                      "top=1\r\n; note\r\n\r\n[A]\r\n;c\r\nK=V\r\n\r\n\r\n[B]\r\n", NoChange,
                      "[A]\r\nK=V\r\n\r\n[B]\r\n\r\n" + MarkerSection()},
        RoundTripCase{"EmptySectionNameAndLoneBracket", "[]\r\nK=1\r\n[\r\n", NoChange,
                      "[]\r\nK=1\r\n[\r\n\r\n" + MarkerSection()},
        RoundTripCase{"LfOnly", "[A]\nK=V\n[B]\nL=W", NoChange,
                      "[A]\r\nK=V\r\n\r\n[B]\r\nL=W\r\n\r\n" + MarkerSection()},
        RoundTripCase{"CrOnly", "[A]\rK=V\r[B]\rL=W\r", NoChange,
                      "[A]\r\nK=V\r\n\r\n[B]\r\nL=W\r\n\r\n" + MarkerSection()},
        RoundTripCase{"Utf16FileReadsAsEmpty",
                      QByteArray("\xFF\xFE[\0S\0E\0T\0]\0\r\0\n\0A\0=\0001\0", 22), NoChange,
                      MarkerSection()},
        RoundTripCase{"Utf8MarkSpoilsTheFirstHeader",
                      "\xEF\xBB\xBF[SET]\r\nLOOP=1\r\n[KNOB]\r\nVOL=5\r\n", NoChange,
                      "[KNOB]\r\nVOL=5\r\n\r\n" + MarkerSection()},
        RoundTripCase{"ZeroByteIsTrimmedLikeABlank",
                      QByteArray("[A]\r\nK=V\r\n\0[B]\r\nL=1\r\n", 21), NoChange,
                      "[A]\r\nK=V\r\n\r\n[B]\r\nL=1\r\n\r\n" + MarkerSection()},
        RoundTripCase{"MarkerReplacedInPlace", "[UNICODE]\r\n+=old\r\n[SET]\r\nA=1\r\n", NoChange,
                      MarkerSection() + "[SET]\r\nA=1\r\n\r\n"},
        RoundTripCase{"MarkerAppendedToItsSection", "[unicode]\r\nX=1\r\n[SET]\r\nA=1\r\n",
                      NoChange,
                      "[unicode]\r\nX=1\r\n+=" + UnicodeMarker() + "\r\n\r\n[SET]\r\nA=1\r\n\r\n"},
        RoundTripCase{"ShiftJisBytesKept",
                      "[FONT]\r\nNAME=\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e\r\n"
                      "\x83\x5c=\x83\x5c\r\n",
                      NoChange,
                      "[FONT]\r\nNAME=\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e\r\n"
                      "\x83\x5c=\x83\x5c\r\n\r\n" +
                          MarkerSection()},
        RoundTripCase{"ControlCharactersTrimmed", "\t[ A ]\x01\r\n\x1fK\t=\tV\x7f\r\n", NoChange,
                      "[A]\r\nK=V\x7f\r\n\r\n" + MarkerSection()},
        RoundTripCase{"KeylessLineKept", "[A]\r\njust some text\r\n", NoChange,
                      "[A]\r\njust some text\r\n\r\n" + MarkerSection()},
        RoundTripCase{"NewKeyKeepsTheCallersCase", "[SET]\r\n",
                      [](TMemIniFileW& ini) { ini.WriteTextValue("set", "Loop", "1"); },
                      "[SET]\r\nLoop=1\r\n\r\n" + MarkerSection()},
        RoundTripCase{"RemoveSectionTakesTheLast", "[A]\r\nK=1\r\n[B]\r\n[a]\r\nK=2\r\n",
                      [](TMemIniFileW& ini) { ini.RemoveSection("A"); },
                      "[A]\r\nK=1\r\n\r\n[B]\r\n\r\n" + MarkerSection()},
        RoundTripCase{"RemoveKeyTakesTheLast", "[A]\r\nK=1\r\nk=2\r\nL=3\r\n",
                      [](TMemIniFileW& ini) {
                          // Keys compare without case, so "K" matches both K=1 and k=2; the later
                          // one goes and K=1 stays.
                          ini.RemoveKey("A", "K");
                          // An unknown key, and below it an unknown section, must be ignored:
                          // nothing else is removed and no empty section appears.
                          ini.RemoveKey("A", "none");
                          ini.RemoveKey("none", "K");
                      },
                      "[A]\r\nK=1\r\nL=3\r\n\r\n" + MarkerSection()},
        RoundTripCase{"WideValues", std::nullopt,
                      [](TMemIniFileW& ini) {
                          // Only the non-ASCII run is encoded: U+52D5 U+753B are 32 bits, which
                          // make the six base64 characters UtV1Ow between "+" and "-".
                          ini.WriteWideValue(U("HIST"), U("1"), U("/home/me/動画/a b.avi"));
                          // An empty text still creates its key, saved as "2=".
                          ini.WriteWideValue(U("HIST"), U("2"), QString());
                          // The blank is written as it is, so it splits the name into two encoded
                          // runs.
                          ini.WriteWideValue(U("FONT"), U("NAME"), U("ＭＳ ゴシック"));
                      },
                      "[HIST]\r\n1=/home/me/+UtV1Ow-/a b.avi\r\n2=\r\n\r\n"
                      "[FONT]\r\nNAME=+/y3/Mw- +MLQwtzDDMK8-\r\n\r\n" +
                          MarkerSection()}),
    test::CaseName());

TEST_F(IniTest, MissingFileOrEmptyPathGivesNoSectionsAndDefaults) {
    // The first path names a file that does not exist, the second is empty. Neither may throw in
    // the constructor.
    for (const QString& path : {iniPath(), QString()}) {
        TMemIniFileW ini(path);
        TStringList sections;
        ini.ListSections(sections);
        EXPECT_EQ(sections.count(), 0);
        EXPECT_EQ(ini.ReadIntValue("KNOB", "VOL", 100), 100);
        // Qt compares a null and an empty QString as equal, so this accepts both.
        EXPECT_EQ(ini.ReadWideValue("HIST", "1", ""), QString());
        EXPECT_TRUE(ini.IsCaseSensitive() == false);
    }
}

// Lookup ignores case and takes the last match at both levels: [set] hides [SET], and within it
// a=3 hides A=2. A missing key and a missing section both give the default.
TEST_F(IniTest, ReadsReachTheLastOfEqualSectionsAndKeys) {
    auto ini = iniOf("[SET]\r\nA=1\r\n[set]\r\nA=2\r\na=3\r\n");
    EXPECT_EQ(ini->ReadTextValue("Set", "a", "d"), "3");
    EXPECT_EQ(ini->ReadTextValue("SET", "B", "d"), "d");
    EXPECT_EQ(ini->ReadTextValue("NONE", "A", "d"), "d");
}

struct IntCase {
    const char* text;
    int32_t expected;
};

class IniIntRead : public IniTest, public testing::WithParamInterface<IntCase> {};

TEST_P(IniIntRead, ReadsDecimalAndHexOrGivesTheDefault) {
    // None of the texts stands for 77, so a result of 77 shows that the text was refused and the
    // default returned.
    auto ini = iniOf("[A]\r\nK=" + QByteArray(GetParam().text) + "\r\n");
    EXPECT_EQ(ini->ReadIntValue("A", "K", 77), GetParam().expected) << GetParam().text;
}

// Hex takes a 0x, 0X or $ prefix, with a sign allowed before it: -$10 is -16. Decimal has to fit
// 32 signed bits, so 2147483648 gives the default. Hex may use all 32 bits and wraps, so $FFFFFFFF
// is -1, while $100000000 needs 33 bits and is refused. A prefix without digits, an inner blank
// and hex digits without a prefix are refused too.
INSTANTIATE_TEST_SUITE_P(Table, IniIntRead,
                         testing::Values(IntCase{"0x1F", 31}, IntCase{"0X1f", 31},
                                         IntCase{"$1F", 31}, IntCase{"1F", 77}, IntCase{"", 77},
                                         IntCase{"-5", -5}, IntCase{"+7", 7},
                                         IntCase{"2147483647", INT_MAX}, IntCase{"2147483648", 77},
                                         IntCase{"-2147483648", INT_MIN}, IntCase{"$FFFFFFFF", -1},
                                         IntCase{"$100000000", 77}, IntCase{"-$10", -16},
                                         IntCase{"0x", 77}, IntCase{"$", 77}, IntCase{"5 5", 77},
                                         IntCase{"yes", 77}));

// A boolean is read as a number: 2 and -1 are true, 0 is false. Text that is no number, empty or
// "yes", returns the default, so those keys are asked with both defaults to show that the answer
// follows it.
TEST_F(IniTest, EmptyValueIsEmptyTextButDefaultNumberAndBoolean) {
    auto ini = iniOf("[SET]\r\nLOOP=\r\nTWO=2\r\nMINUS=-1\r\nZERO=0\r\nWORD=yes\r\n");
    EXPECT_EQ(ini->ReadTextValue("SET", "LOOP", "d"), "");
    EXPECT_EQ(ini->ReadIntValue("SET", "LOOP", 5), 5);
    EXPECT_TRUE(ini->ReadBoolValue("SET", "LOOP", true));
    EXPECT_FALSE(ini->ReadBoolValue("SET", "LOOP", false));
    EXPECT_TRUE(ini->ReadBoolValue("SET", "TWO", false));
    EXPECT_TRUE(ini->ReadBoolValue("SET", "MINUS", false));
    EXPECT_FALSE(ini->ReadBoolValue("SET", "ZERO", true));
    EXPECT_TRUE(ini->ReadBoolValue("SET", "WORD", true));
    EXPECT_FALSE(ini->ReadBoolValue("SET", "WORD", false));
}

TEST_F(IniTest, WideValueReadsUtf7OnlyWhenItHoldsAShift) {
    // SJIS holds no plus sign and is read as Shift-JIS. In PATH the plus starts a shift: R, o, l,
    // l are 17, 40, 37, 37, or 24 bits, of which the first 16 make U+4689 and the last 8 are
    // dropped; the dot ends the shift.
    auto ini = iniOf("[W]\r\n"
                     "PLUS=a+-b\r\n"
                     "SJIS=\x83\x69\x83\x7e\x83\x68 \x93\xae\x89\xe6.avi\r\n"
                     "PATH=/music/Rock+Roll.mp3\r\n"
                     "ASCII=/home/me/a.avi\r\n"
                     "UTF7=/home/me/+UtV1Ow-/a.avi\r\n"
                     "EMPTY=\r\n");
    // "+-" is how UTF-7 spells a single plus sign.
    EXPECT_EQ(ini->ReadWideValue("W", "PLUS", ""), U("a+b"));
    EXPECT_EQ(ini->ReadWideValue("W", "SJIS", ""), U("ナミド 動画.avi"));
    // A hand-edited path with a plus sign followed by letters decodes as UTF-7.
    EXPECT_EQ(ini->ReadWideValue("W", "PATH", ""), U("/music/Rock\u4689.mp3"));
    EXPECT_EQ(ini->ReadWideValue("W", "ASCII", ""), U("/home/me/a.avi"));
    EXPECT_EQ(ini->ReadWideValue("W", "UTF7", ""), U("/home/me/動画/a.avi"));
    // The key exists, so its empty value wins over the default "x".
    EXPECT_EQ(ini->ReadWideValue("W", "EMPTY", "x"), QString());
    // The default takes the same way as a stored value.
    EXPECT_EQ(ini->ReadWideValue("W", "NONE", "+ZeVnLIqe-"), U("日本語"));
    EXPECT_EQ(ini->ReadWideValue("W", "NONE", "\x83\x69"), U("ナ"));
}

TEST_F(IniTest, AnyWideTextSurvivesASaveAndAReload) {
    // A fixed seed gives the same texts in each run, so a failing index can be reproduced.
    QRandomGenerator random(1899);
    // Texts that a plain INI value would damage: outer blanks are trimmed, a line break would end
    // the entry, and a plus sign would start a shift.
    QList<QString> texts{U(" leading and trailing blanks "),
                         U("\tline\r\nbreaks\n"),
                         U("+"),
                         U("a+-b"),
                         U("ナミド3"),
                         U("🎵 한국어 €")};
    for (int i = 0; i < 200; ++i) {
        QString text;
        // Lengths run from 0 to 19 units over the full 16-bit range, so a text may hold zero units
        // or unpaired surrogates, and these have to come back unchanged.
        for (int length = random.bounded(20); length > 0; --length)
            text.append(QChar(char16_t(random.bounded(0x10000))));
        texts.append(text);
    }
    {
        TMemIniFileW ini(iniPath());
        for (qsizetype i = 0; i < texts.size(); ++i)
            ini.WriteWideValue(U("HIST"), QString::number(i + 1), texts[i]);
        ini.SaveFile();
    }
    // A second object reads the saved file, so the comparison covers the bytes on disk and not the
    // first object's memory.
    TMemIniFileW ini(iniPath());
    for (qsizetype i = 0; i < texts.size(); ++i)
        EXPECT_EQ(ini.ReadWideValue("HIST", QByteArray::number(i + 1), ""), texts[i]) << i;
}

TEST_F(IniTest, ListsKeysSectionsAndEntries) {
    auto ini = iniOf("[A]\r\nK=1\r\nkeyless\r\nL = 2\r\n[B]\r\n[a]\r\nM=3\r\n");
    TStringList target;
    // Must be gone after the call: listing replaces the contents of the target, unlike BuildLines,
    // which appends.
    target.add("stale");
    // "A" means the last match, [a], whose one key is M.
    ini->ListKeys("A", target);
    ASSERT_EQ(target.count(), 1);
    EXPECT_EQ(target.strings(0), "M");
    ini->ListEntries("B", target);
    EXPECT_EQ(target.count(), 0);

    ini->RemoveSection("A"); // the second "A"
    ini->ListKeys("a", target);
    ASSERT_EQ(target.count(), 3);
    EXPECT_EQ(target.strings(0), "K");
    // A line without "=" gives an empty name rather than being left out, so the positions agree
    // with ListEntries.
    EXPECT_EQ(target.strings(1), "");
    EXPECT_EQ(target.strings(2), "L");
    ini->ListEntries("A", target);
    ASSERT_EQ(target.count(), 3);
    EXPECT_EQ(target.strings(1), "keyless");
    EXPECT_EQ(target.strings(2), "L=2");

    ini->ListSections(target);
    ASSERT_EQ(target.count(), 2);
    EXPECT_EQ(target.strings(0), "A");
    EXPECT_EQ(target.strings(1), "B");
    // Each name carries the section's own lines, which stay alive with the copy.
    auto lines = std::dynamic_pointer_cast<TStringList>(target.objects(0));
    ASSERT_TRUE(lines);
    // The lines are shared, so they stay readable after the INI object is destroyed.
    ini.reset();
    EXPECT_EQ(lines->count(), 3);
}

TEST_F(IniTest, BuildLinesAppendsAndSaveKeepsTheMarkerInMemory) {
    auto ini = iniOf("[A]\r\nK=1\r\n");
    TStringList lines;
    lines.add("first");
    // No save has run yet, so the built lines hold no marker; "first" shows that earlier lines
    // stay.
    ini->BuildLines(lines);
    EXPECT_EQ(lines.text(), "first\r\n[A]\r\nK=1\r\n\r\n");
    ini->SaveFile();
    EXPECT_EQ(ini->ReadTextValue("UNICODE", "+", ""), UnicodeMarker());
}

TEST_F(IniTest, DestructionWithoutSaveWritesNothing) {
    // The comment line would be lost in a save even without changes, so this content also shows up
    // a save made by the destructor.
    const QByteArray original = "; hand written\r\n[SET]\r\nLOOP=0\r\n";
    {
        auto ini = iniOf(original);
        ini->WriteBoolValue("SET", "LOOP", true);
        ini->RemoveSection("SET");
    }
    EXPECT_EQ(ReadFileBytes(iniPath()), original);
    { TMemIniFileW ini(dir_.filePath(QStringLiteral("never.ini"))); }
    EXPECT_FALSE(QFile::exists(dir_.filePath(QStringLiteral("never.ini"))));
}

TEST_F(IniTest, FileHeldByAnotherWriterCannotBeRead) {
    WriteFileBytes(iniPath(), "[A]\r\nK=1\r\n");
    test::HolderProcess writer(iniPath(), fmCreate);
    ASSERT_TRUE(writer.holding());
    // A file that exists but cannot be opened throws, unlike a missing one, which reads as empty.
    // The settings are thus not mistaken for absent and later overwritten.
    EXPECT_THROW(TMemIniFileW ini(iniPath()), EFOpenError);
}

// A damaged file: everything after its zero bytes comes back at the next save.
TEST_F(IniTest, AZeroByteIsAnOrdinaryCharacterAndTheRestOfTheFileStays) {
    // The length 29 keeps the inner zero bytes: 15 up to the end of LOOP=1, 9 for the J line, 3
    // zeros and a line end. The zero inside the key J\0NK stays and the one before x goes.
    const QByteArray damaged = QByteArray("[SET]\r\nLOOP=1\r\nJ\0NK=\0x\r\n\0\0\0\r\n", 29) +
                               "[MINE]\r\nKEEP=1\r\n" + QByteArray(100000, 'z') + "\r\n";
    auto ini = iniOf(damaged);
    EXPECT_EQ(ini->ReadTextValue("MINE", "KEEP", "lost"), "1");
    ini->WriteBoolValue("SET", "LOOP", false);
    ini->SaveFile();
    const QByteArray saved = ReadFileBytes(iniPath());
    // Blanks and zero bytes around a value go, as any blank does.
    EXPECT_TRUE(saved.startsWith(QByteArray("[SET]\r\nLOOP=0\r\nJ\0NK=x\r\n", 23)));
    // The long line has to come back whole, after the zero bytes and without being cut or split.
    EXPECT_TRUE(saved.contains("[MINE]\r\nKEEP=1\r\n" + QByteArray(100000, 'z') + "\r\n"));
}

} // namespace
} // namespace namido
