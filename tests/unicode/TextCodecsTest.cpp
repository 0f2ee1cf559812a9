/*
 * Tests the UTF-7 codec and the Shift-JIS code page functions. UTF-7 is checked by a table that
 * runs decoder, unit counter and encoder on the same case, then by random text that must survive a
 * round trip. The code page tests cover conversion in both directions, upper-casing and the search
 * for "=". Their recurring concern is that the second byte of a double-byte character can look
 * like an ASCII letter or backslash and must not be treated as one.
 */
#include "unicode/TextCodecs.h"

#include "UnicodeTestSupport.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace namido {
namespace {

using test::U;

// Each `utf7` decodes to `text` in as many code units as the count says; a
// case marked written is also what the encoder makes of `text`.
struct Utf7Case {
    const char* name;
    QString text;
    QByteArray utf7;
    // False for input that is only accepted: the encoder would write the same text differently, so
    // the encoding check is skipped.
    bool written = true;
};

class Utf7Test : public testing::TestWithParam<Utf7Case> {};

TEST_P(Utf7Test, DecodesCountsAndEncodes) {
    const Utf7Case& c = GetParam();
    EXPECT_EQ(DecodeUtf7(c.utf7), c.text);
    EXPECT_EQ(Utf7UnitCount(c.utf7), c.text.size());
    if (c.written) {
        EXPECT_EQ(EncodeUtf7(c.text), c.utf7);
    }
}

constexpr bool kReadOnly = false;

// A run packs 16-bit units into 6-bit digits and drops leftover bits. "+AAA-" has 18 bits: one
// zero unit and two spare bits. "+B" has only 6, so it yields nothing and "A+B.avi" becomes
// "A.avi". "+Roll" has 24, whose first 16 are 0x4689. A plus with no digit behind it stays as it
// is, and "+-" is a plus sign.
INSTANTIATE_TEST_SUITE_P(
    Table, Utf7Test,
    testing::Values(
        Utf7Case{"Empty", QString(), QByteArray()},
        Utf7Case{"DirectSet", U("Az09'(),-./:?"), "Az09'(),-./:?"},
        Utf7Case{"Japanese", U("日本語"), "+ZeVnLIqe-"}, Utf7Case{"PlusSign", U("a+b"), "a+-b"},
        Utf7Case{"OptionalCharactersInBase64", U("Hi Mom -☺-!"), "Hi Mom -+Jjo--+ACE-"},
        Utf7Case{"SurrogatePair", U("𝄞"), "+2DTdHg-"},
        Utf7Case{"BlanksAtTheEndsInBase64", U(" x "), "+ACA-x+ACA-"},
        Utf7Case{"LineBreaksInBase64", U("a\r\nb"), "a+AA0ACg-b"},
        Utf7Case{"FontName", U("ＭＳ ゴシック"), "+/y3/Mw- +MLQwtzDDMK8-"},
        Utf7Case{"Path", U("/home/me/動画/a_b.avi"), "/home/me/+UtV1Ow-/a+AF8-b.avi"},
        Utf7Case{"RunEndedByOtherCharacter", U("A≢Α."), "A+ImIDkQ.", kReadOnly},
        Utf7Case{"RunAtTheEnd", U("日本語"), "+ZeVnLIqe", kReadOnly},
        Utf7Case{"LeftoverBitsDropped", QString(QChar(0)) + U("x"), "+AAA-x", kReadOnly},
        Utf7Case{"RunTooShortForAUnit", U("A.avi"), "A+B.avi", kReadOnly},
        Utf7Case{"PlusAtTheEnd", U("a+"), "a+", kReadOnly},
        Utf7Case{"PlusBeforeNonBase64", U("+!"), "+!", kReadOnly},
        Utf7Case{"HighBytesOneUnitEach", QString(QChar(0x82)) + QChar(0xA0), "\x82\xa0", kReadOnly},
        Utf7Case{"HandEditedPath", U("/music/Rock\u4689.mp3"), "/music/Rock+Roll.mp3", kReadOnly}),
    test::CaseName());

QString RandomWideText(QRandomGenerator& random) {
    // Blanks, line breaks, shift and Base64 characters, kana and kanji, which random code units
    // would seldom hit. The two surrogates at the end form a valid pair when drawn in order and
    // stand unpaired otherwise.
    static const char16_t kPool[] =
        u" \t\r\n\x01+-=;[]~\\_aZ9.:/?!\"\xFF\x3042\x65E5\xFF76\xD800\xDC00";
    QString text;
    // Lengths run from 0 to 23, so empty text is drawn too.
    const int length = random.bounded(24);
    for (int i = 0; i < length; ++i) {
        switch (random.bounded(4)) {
        case 0: // any code unit, unpaired surrogates included
            text.append(QChar(char16_t(random.bounded(0x10000))));
            break;
        case 1: { // a character beyond the basic plane, as a surrogate pair
            const char32_t code = char32_t(0x10000 + random.bounded(0x100000));
            text.append(QString::fromUcs4(&code, 1));
            break;
        }
        // Two of the four outcomes land here, so about half of the picks come from the pool.
        default:
            // std::size also counts the literal's closing zero; subtracting 1 keeps it out of the
            // draw.
            text.append(QChar(kPool[random.bounded(int(std::size(kPool)) - 1)]));
        }
    }
    return text;
}

TEST(Utf7RoundTrip, RandomTextComesBackAndStaysOneTrimmedLine) {
    QRandomGenerator random(20240501);
    for (int round = 0; round < 5000; ++round) {
        const QString text = RandomWideText(random);
        const QByteArray utf7 = EncodeUtf7(text);
        ASSERT_EQ(DecodeUtf7(utf7), text) << "round " << round;
        // Printable ASCII only, so no line break or control character can split or damage the
        // line.
        for (char byte : utf7) {
            ASSERT_TRUE(uchar(byte) >= 0x20 && uchar(byte) < 0x7F) << "round " << round;
        }
        // With no blank at either end, trimming the line takes nothing away.
        ASSERT_TRUE(utf7.isEmpty() || (utf7.front() != ' ' && utf7.back() != ' '));
        // A shift always decodes to fewer units than it has bytes.
        if (utf7.contains('+')) {
            ASSERT_LT(Utf7UnitCount(utf7), utf7.size());
        } else {
            // Without a shift each byte stands for one unit, so both counts agree.
            ASSERT_EQ(Utf7UnitCount(utf7), utf7.size());
        }
    }
}

TEST(AnsiCodePage, MarkerTextIsTheFixedShiftJisBytes) {
    // The dashes and blanks stay single bytes and the 14 Japanese characters take two each, which
    // makes 36 bytes.
    EXPECT_EQ(ToAnsi(U("--- この行は削除シナイでください ---")),
              QByteArray::fromHex("2D2D2D2082B182CC8D7382CD8DED8F9C835683698343"
                                  "82C582AD82BE82B382A2202D2D2D"));
}

struct AnsiCase {
    const char* name;
    QString text;
    QByteArray ansi;
};

class ToAnsiTest : public testing::TestWithParam<AnsiCase> {};

TEST_P(ToAnsiTest, Converts) {
    EXPECT_EQ(ToAnsi(GetParam().text), GetParam().ansi);
}

// A character the code page lacks becomes one "?". A surrogate pair is one character, so it gives
// one mark and not two, and an unpaired surrogate gives one as well. Half-width katakana take a
// single byte.
INSTANTIATE_TEST_SUITE_P(
    Table, ToAnsiTest,
    testing::Values(AnsiCase{"Ascii", U("C:\\a~b"), "C:\\a~b"},
                    AnsiCase{"Japanese", U("ナミド3"), "\x83\x69\x83\x7e\x83\x68\x33"},
                    AnsiCase{"HalfWidthKatakana", U("ｱ"), "\xb1"},
                    AnsiCase{"EuroLacking", U("5€"), "5?"},
                    AnsiCase{"HangulLacking", U("한.ini"), "?.ini"},
                    AnsiCase{"PairLackingIsOneQuestionMark", U("a🎵b"), "a?b"},
                    AnsiCase{"UnpairedSurrogate", QString(QChar(0xD800)) + U("x"), "?x"}),
    test::CaseName());

TEST(AnsiCodePage, DecodesShiftJisAndMarksWhatIsNot) {
    EXPECT_EQ(FromAnsi("\x83\x69\x83\x7e\x83\x68\x33"), U("ナミド3"));
    EXPECT_EQ(FromAnsi("\x83\x5c"), U("ソ")); // second byte is a backslash
    // A lead byte without its second byte loses only itself.
    EXPECT_EQ(FromAnsi("a\x81\r\n"), U("a\uFFFD\r\n"));
    // The same holds where the input ends after the lead byte.
    EXPECT_EQ(FromAnsi("\x81"), U("\uFFFD"));
}

TEST(AnsiCodePage, UpperCaseLeavesDoubleByteCharactersAlone) {
    EXPECT_EQ(AnsiUpperCase("set_loop1"), "SET_LOOP1");
    // "ャ" is 83 61: its second byte is an "a" that must stay.
    EXPECT_EQ(AnsiUpperCase("a\x83\x61z"), "A\x83\x61Z");
}

TEST(AnsiCodePage, EqualsPositionStepsOverDoubleByteCharacters) {
    EXPECT_EQ(AnsiEqualsPos("KEY=V=W"), 3);
    // The position counts bytes: the one character before "=" takes two.
    EXPECT_EQ(AnsiEqualsPos("\x83\x5c=x"), 2);
    EXPECT_EQ(AnsiEqualsPos("\x81=x"), -1); // "=" taken as a second byte
    EXPECT_EQ(AnsiEqualsPos("none"), -1);
}

} // namespace
} // namespace namido
