// The bound on the glyph sizes of SSA/ASS events: absurd font sizes and
// scales, however a script reaches them, are scaled down to twice the
// script's height before the renderer sees them; everything else passes
// unchanged.
#include "media/subtitles/SsaGlyphBound.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace namido::media {
namespace {

QByteArray header(const char* info = "", const char* styles = "") {
    return QByteArray("[Script Info]\nScriptType: v4.00+\n") + info +
           "\n[V4+ Styles]\n"
           "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, "
           "BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, "
           "BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\n"
           "Style: Default,DejaVu Sans,24,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,"
           "100,100,0,0,1,2,0,2,10,10,10,1\n" +
           styles +
           "\n[Events]\n"
           "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";
}

QByteArray styleLine(const char* name, const char* size, const char* scale) {
    return QByteArray("Style: ") + name + ",DejaVu Sans," + size +
           ",&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0," + scale + "," + scale +
           ",0,0,1,2,0,2,10,10,10,1\n";
}

QByteArray event(const QByteArray& text, const char* style = "Default") {
    return QByteArray("3,0,") + style + ",,0,0,0,," + text;
}

struct BoundCase {
    const char* name;
    QByteArray header;
    QByteArray chunk;
    std::optional<QByteArray> expected; // nothing: passed on unchanged
};

void PrintTo(const BoundCase& c, std::ostream* out) {
    *out << c.name;
}

class SsaGlyphBoundTest : public ::testing::TestWithParam<BoundCase> {};

TEST_P(SsaGlyphBoundTest, KeepsGlyphsWithinTwiceTheScriptsHeight) {
    const BoundCase& c = GetParam();
    const std::optional<QByteArray> bounded = SsaGlyphBound(c.header).bounded(c.chunk);
    if (!c.expected)
        EXPECT_FALSE(bounded.has_value()) << bounded.value_or("").left(300).toStdString();
    else
        EXPECT_EQ(bounded.value_or("(unchanged)").toStdString(), c.expected->toStdString());
}

// The script's height is 288 unless it says otherwise: glyphs of an em up to
// 576. The Default style's font size is 24.
INSTANTIATE_TEST_SUITE_P(
    Events, SsaGlyphBoundTest,
    ::testing::Values(
        BoundCase{"NormalTags", header(), event("{\\fs40\\fscx150\\fscy150\\t(\\fscx200)}Hello"),
                  std::nullopt},
        BoundCase{"Scales", header(), event("{\\fscx100000\\fscy100000}W"),
                  "3,0,Default,,0,0,0,,{\\fscx100000\\fscy100000}"
                  "{\\fscx2400.000000\\fscy2400.000000}W"},
        // Neither side longer than eight times the script's height.
        BoundCase{"OneScale", header(), event("{\\fscy1000000}W"),
                  "3,0,Default,,0,0,0,,{\\fscy1000000}{\\fscx24.000000\\fscy9600.000000}W"},
        // The font size itself no larger than the largest em: libass works
        // at the font size before it scales.
        BoundCase{"FontSize", header(), event("{\\fs20000}W"),
                  "3,0,Default,,0,0,0,,{\\fs20000}{\\fs576\\fscx100.000000\\fscy100.000000}W"},
        BoundCase{"FontSizeInParentheses", header(), event("{\\fs(99999999999)}W"),
                  "3,0,Default,,0,0,0,,{\\fs(99999999999)}{\\fs576\\fscx100.000000"
                  "\\fscy100.000000}W"},
        BoundCase{"FontSizeGrown", header(), event("{\\fs+9999}W"),
                  "3,0,Default,,0,0,0,,{\\fs+9999}{\\fs576\\fscx100.000000\\fscy100.000000}W"},
        BoundCase{"FontSizeMadeOfScales", header(), event("{\\fs2880\\fscx10\\fscy10}W"),
                  "3,0,Default,,0,0,0,,{\\fs2880\\fscx10\\fscy10}{\\fs576\\fscx50.000000"
                  "\\fscy50.000000}W"},
        BoundCase{"FontSizeAndScalesTogether", header(), event("{\\fs500\\fscx5000\\fscy5000}W"),
                  "3,0,Default,,0,0,0,,{\\fs500\\fscx5000\\fscy5000}"
                  "{\\fscx115.200000\\fscy115.200000}W"},
        // The bound follows the script's height.
        BoundCase{"ATallScript", header("PlayResX: 1920\nPlayResY: 1080\n"),
                  event("{\\fs100\\fscx2000\\fscy2000}W"), std::nullopt},
        BoundCase{"AShortScript", header(), event("{\\fs100\\fscx2000\\fscy2000}W"),
                  "3,0,Default,,0,0,0,,{\\fs100\\fscx2000\\fscy2000}"
                  "{\\fscx576.000000\\fscy576.000000}W"},
        BoundCase{"HeightFromWidth", header("PlayResX: 640\n"),
                  event("{\\fs100\\fscx1000\\fscy1000}W"),
                  "3,0,Default,,0,0,0,,{\\fs100\\fscx1000\\fscy1000}"
                  "{\\fscx960.000000\\fscy960.000000}W"},
        // A style's own values.
        BoundCase{"StyleFontSize", header("", styleLine("Huge", "30000", "100")),
                  event("W", "Huge"),
                  "3,0,Huge,,0,0,0,,{\\fs576\\fscx100.000000\\fscy100.000000}W"},
        BoundCase{"StyleScales", header("", styleLine("Wide", "24", "100000")), event("W", "*wide"),
                  std::nullopt},
        BoundCase{"StyleNamedWithStar", header("", styleLine("Wide", "24", "100000")),
                  event("W", "*Wide"), "3,0,*Wide,,0,0,0,,{\\fscx2400.000000\\fscy2400.000000}W"},
        BoundCase{"ResetToAStyle", header("", styleLine("Huge", "30000", "100")),
                  event("A{\\rHuge}B"),
                  "3,0,Default,,0,0,0,,A{\\rHuge}{\\fs576\\fscx100.000000\\fscy100.000000}B"},
        // Animations reach their targets; values set over before any text
        // is drawn are never seen.
        BoundCase{"AnimatedUp", header(), event("{\\t(0,1000,\\fscx100000\\fscy100000)}W"),
                  "3,0,Default,,0,0,0,,{\\t(0,1000,\\fscx100000\\fscy100000)}"
                  "{\\fscx2400.000000\\fscy2400.000000}W"},
        BoundCase{"AnimatedDown", header(), event("{\\fs20000\\t(\\fs20)}W"),
                  "3,0,Default,,0,0,0,,{\\fs20000\\t(\\fs20)}{\\fs576\\fscx100.000000"
                  "\\fscy100.000000}W"},
        BoundCase{"SetOver", header(), event("{\\fscx100000\\fscy100000\\fscx100\\fscy100}W"),
                  std::nullopt},
        BoundCase{"ResetOver", header(), event("{\\fs20000\\r}W"), std::nullopt},
        BoundCase{"ScalesResetOver", header(), event("{\\fscx100000\\fscy100000\\fsc}W"),
                  std::nullopt},
        // Once bounded, the rest of the event is within the bound.
        BoundCase{"Runs", header(), event("A{\\fscx100000\\fscy100000}B\\N{\\b1}C"),
                  "3,0,Default,,0,0,0,,A{\\fscx100000\\fscy100000}"
                  "{\\fscx2400.000000\\fscy2400.000000}B\\N{\\b1}C"},
        // A drawing's box is bounded like a glyph's (its border included),
        // and the scales are as they were after it; a brace nothing closes
        // is text.
        BoundCase{
            "Drawing", header(), event("{\\p1\\fscx100000\\fscy100000}m 0 0 l 1 0 1 1{\\p0}"),
            "3,0,Default,,0,0,0,,{\\p1\\fscx100000\\fscy100000}{\\fscx71600.000000"
            "\\fscy71600.000000}m 0 0 l 1 0 1 1{\\fscx100000.000000\\fscy100000.000000}{\\p0}"},
        BoundCase{"UnclosedBrace", header(), event("{\\fscx100000\\fscy100000 W"), std::nullopt},
        BoundCase{"NoHeader", QByteArray(), event("{\\fs20000}W"),
                  "3,0,Default,,0,0,0,,{\\fs20000}{\\fs576\\fscx100.000000\\fscy100.000000}W"},
        BoundCase{"NotAnEvent", header(), QByteArray("3,0,Default"), std::nullopt}));

// What a usual script asks for stays as it is, byte for byte.
INSTANTIATE_TEST_SUITE_P(
    Usual, SsaGlyphBoundTest,
    ::testing::Values(
        BoundCase{"Karaoke", header(),
                  event("{\\an8\\pos(160,120)\\fad(200,300)\\blur0.8\\bord2.5\\shad1\\fax0.15"
                        "\\frz-12\\fsp2\\k25}Ka{\\k30}ra{\\t(0,500,\\frz360\\fscx120)}oke"),
                  std::nullopt},
        BoundCase{"Typesetting", header(),
                  event("{\\clip(10,10,300,200)\\move(10,10,300,200,0,1000)\\org(160,120)\\frx30"
                        "\\iclip(m 0 0 l 300 0 300 200 0 200)\\1c&H00FF00&\\alpha&H80&}Sign{\\r}"
                        "\\Nsecond line"),
                  std::nullopt},
        BoundCase{"ScreenSizedDrawing", header("PlayResX: 1920\nPlayResY: 1080\n"),
                  event("{\\p1\\bord3\\c&H000000&}m 0 0 l 1920 0 1920 1080 0 1080{\\p0}text"),
                  std::nullopt},
        BoundCase{"LongDialogue", header(),
                  event(QByteArray("A line of dialogue of usual length, ").repeated(8).constData()),
                  std::nullopt}),
    [](const ::testing::TestParamInfo<BoundCase>& info) { return std::string(info.param.name); });

QByteArray repeated(const char* text, int times) {
    return QByteArray(text).repeated(times);
}

// Overrides that multiply libass's work, written with their bounds instead;
// what one event may carry, cut where it passes a limit. The script is
// 384x288 unless it says otherwise.
INSTANTIATE_TEST_SUITE_P(
    Bounds, SsaGlyphBoundTest,
    ::testing::Values(
        BoundCase{"Shear", header(), event("{\\fax1000\\fay-1000}E"),
                  "3,0,Default,,0,0,0,,{\\fax2\\fay-2}E"},
        BoundCase{"ShearAnimated", header(), event("{\\t(\\fax1000)}E"),
                  "3,0,Default,,0,0,0,,{\\t(\\fax2)}E"},
        BoundCase{"Border", header(), event("{\\bord99999999\\xbord1e9\\ybord-5}B"),
                  "3,0,Default,,0,0,0,,{\\bord18\\xbord18\\ybord0}B"},
        BoundCase{"Shadow", header(), event("{\\shad1e9\\xshad-1e9}S"),
                  "3,0,Default,,0,0,0,,{\\shad288\\xshad-288}S"},
        BoundCase{"Blur", header(), event("{\\blur99999\\be99999}B"),
                  "3,0,Default,,0,0,0,,{\\blur9\\be16}B"},
        BoundCase{"Spacing", header(), event("{\\fsp99999999}S"), "3,0,Default,,0,0,0,,{\\fsp72}S"},
        BoundCase{"FarPositions", header(),
                  event("{\\pos(99999999999,-5)\\move(-1e12,0,1e12,0,0,500)\\org(1e12,1e12)}F"),
                  "3,0,Default,,0,0,0,,{\\pos(3072,-5)\\move(-3072,0,3072,0,0,500)"
                  "\\org(3072,3072)}F"},
        BoundCase{"ClipPoints", header(),
                  event("{\\clip(m 0 0 l 999999 0 999999 999999)\\iclip(2,m 0 0 l -999999 0)}C"),
                  "3,0,Default,,0,0,0,,{\\clip(m 0 0 l 768 0 768 768)\\iclip(2,m 0 0 l -1536 0)}C"},
        BoundCase{"StyleValues",
                  header("", "Style: Thick,DejaVu Sans,24,&H00FFFFFF,&H000000FF,&H00000000,"
                             "&H00000000,0,0,0,0,100,100,9999,0,1,9999,9999,2,10,10,10,1\n"),
                  event("S", "Thick"),
                  "3,0,Thick,,0,0,0,,{\\xbord18\\ybord18\\xshad288\\yshad288\\fsp72}S"},
        BoundCase{"LargeDrawing", header(), event("{\\p1}m 0 0 l 99999 0 99999 99999{\\p0}"),
                  "3,0,Default,,0,0,0,,{\\p1}{\\fscx0.716007\\fscy0.716007}m 0 0 l 99999 0 99999 "
                  "99999{\\fscx100.000000\\fscy100.000000}{\\p0}"},
        // Braces that nothing closes after a drawing: a block put back after
        // them would close them.
        BoundCase{"LargeDrawingBeforeOpenBraces", header(),
                  event("{\\p1}m 0 0 l 99999 0 99999 99999{{\\t(\\t(\\t("),
                  "3,0,Default,,0,0,0,,{\\p1}{\\fscx0.716007\\fscy0.716007}m 0 0 l 99999 0 99999 "
                  "99999{{\\t(\\t(\\t("},
        BoundCase{"LargeGlyphs", header(), event("{\\fs576}WWWWWWWWWWWW"),
                  "3,0,Default,,0,0,0,,{\\fs576}WW"},
        BoundCase{"OpenBraces", header(), event(QByteArray(4 * 1024 * 1024, '{').constData()),
                  "3,0,Default,,0,0,0,,{{{{{{{{{{{{{{{{"},
        BoundCase{"OpenBracesAfterABlock", header(), event("{\\b1}A" + repeated("{B", 100)),
                  "3,0,Default,,0,0,0,,{\\b1}A" + repeated("{B", 16)},
        BoundCase{"NestedAnimations", header(), event("{" + repeated("\\t(", 1000) + "\\fs10}x"),
                  "3,0,Default,,0,0,0,,{\\t(\\t(}x"},
        // Tiny letters, whose ink is no limit.
        BoundCase{"ManyBlocks", header(), event("{\\fs1}" + repeated("{\\b1}x", 3000)),
                  "3,0,Default,,0,0,0,,{\\fs1}" + repeated("{\\b1}x", 2047)},
        BoundCase{"ManyCharacters", header(), event("{\\fs1}" + repeated("W\\N", 5000)),
                  "3,0,Default,,0,0,0,,{\\fs1}" + repeated("W\\N", 2048)},
        BoundCase{"ManyBytes", header(), event("{\\p1}m 0 0 l " + repeated("1 1 ", 80000)),
                  "3,0,Default,,0,0,0,,{\\p1}"}),
    [](const ::testing::TestParamInfo<BoundCase>& info) { return std::string(info.param.name); });

// An older script with its fields in another order: the style and the text
// are found by the Format line.
TEST(SsaGlyphBoundFieldsTest, FindsTheStyleAndTextByTheFormatLine) {
    const SsaGlyphBound bound(
        "[Script Info]\nScriptType: v4.00\n[V4 Styles]\n"
        "Format: Name, Fontname, Fontsize\nStyle: Huge,Sans,30000\nStyle: Small,Sans,10\n"
        "[Events]\n"
        "Format: Start, End, Marked, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n");
    EXPECT_EQ(bound.bounded("0,Marked=0,Huge,,0,0,0,,B,").value_or("(unchanged)").toStdString(),
              "0,Marked=0,Huge,,0,0,0,,{\\fs576\\fscx100.000000\\fscy100.000000}B,");
    EXPECT_FALSE(bound.bounded("0,Marked=0,Small,,0,0,0,,{\\fs40}Small").has_value());
    EXPECT_EQ(bound.largestEm(), 576);
}

} // namespace
} // namespace namido::media
