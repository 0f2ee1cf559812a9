// The bound on the glyph sizes of SSA/ASS events: absurd font sizes and
// scales, however a script reaches them, are scaled down to twice the
// script's height before the renderer sees them; everything else passes
// unchanged.
#include "media/subtitles/SsaGlyphBound.h"

#include <gtest/gtest.h>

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

QByteArray event(const char* text, const char* style = "Default") {
    return QByteArray("3,0,") + style + ",,0,0,0,," + text;
}

struct BoundCase {
    const char* name;
    QByteArray header;
    QByteArray chunk;
    const char* expected; // nullptr: passed on unchanged
};

class SsaGlyphBoundTest : public ::testing::TestWithParam<BoundCase> {};

TEST_P(SsaGlyphBoundTest, KeepsGlyphsWithinTwiceTheScriptsHeight) {
    const BoundCase& c = GetParam();
    const std::optional<QByteArray> bounded = SsaGlyphBound(c.header).bounded(c.chunk);
    if (!c.expected)
        EXPECT_FALSE(bounded.has_value()) << bounded.value_or("").toStdString();
    else
        EXPECT_EQ(bounded.value_or("(unchanged)").toStdString(), c.expected);
}

// The script's height is 288 unless it says otherwise: glyphs of an em up to
// 576. The Default style's font size is 24.
INSTANTIATE_TEST_SUITE_P(
    Events, SsaGlyphBoundTest,
    ::testing::Values(
        BoundCase{"NormalTags", header(), event("{\\fs40\\fscx150\\fscy150\\t(\\fscx200)}Hello"),
                  nullptr},
        BoundCase{"Scales", header(), event("{\\fscx100000\\fscy100000}W"),
                  "3,0,Default,,0,0,0,,{\\fscx100000\\fscy100000}"
                  "{\\fscx2400.000000\\fscy2400.000000}W"},
        BoundCase{"OneScale", header(), event("{\\fscy1000000}W"),
                  "3,0,Default,,0,0,0,,{\\fscy1000000}{\\fscx24.000000\\fscy240000.000000}W"},
        BoundCase{"FontSize", header(), event("{\\fs20000}W"),
                  "3,0,Default,,0,0,0,,{\\fs20000}{\\fscx2.880000\\fscy2.880000}W"},
        BoundCase{"FontSizeGrown", header(), event("{\\fs+9999}W"),
                  "3,0,Default,,0,0,0,,{\\fs+9999}{\\fscx2.397842\\fscy2.397842}W"},
        BoundCase{"FontSizeAndScalesTogether", header(), event("{\\fs500\\fscx5000\\fscy5000}W"),
                  "3,0,Default,,0,0,0,,{\\fs500\\fscx5000\\fscy5000}"
                  "{\\fscx115.200000\\fscy115.200000}W"},
        // The bound follows the script's height.
        BoundCase{"ATallScript", header("PlayResX: 1920\nPlayResY: 1080\n"),
                  event("{\\fs100\\fscx2000\\fscy2000}W"), nullptr},
        BoundCase{"AShortScript", header(), event("{\\fs100\\fscx2000\\fscy2000}W"),
                  "3,0,Default,,0,0,0,,{\\fs100\\fscx2000\\fscy2000}"
                  "{\\fscx576.000000\\fscy576.000000}W"},
        BoundCase{"HeightFromWidth", header("PlayResX: 640\n"),
                  event("{\\fs100\\fscx1000\\fscy1000}W"),
                  "3,0,Default,,0,0,0,,{\\fs100\\fscx1000\\fscy1000}"
                  "{\\fscx960.000000\\fscy960.000000}W"},
        // A style's own values.
        BoundCase{"StyleFontSize", header("", styleLine("Huge", "30000", "100")),
                  event("W", "Huge"), "3,0,Huge,,0,0,0,,{\\fscx1.920000\\fscy1.920000}W"},
        BoundCase{"StyleScales", header("", styleLine("Wide", "24", "100000")), event("W", "*wide"),
                  nullptr},
        BoundCase{"StyleNamedWithStar", header("", styleLine("Wide", "24", "100000")),
                  event("W", "*Wide"), "3,0,*Wide,,0,0,0,,{\\fscx2400.000000\\fscy2400.000000}W"},
        BoundCase{"ResetToAStyle", header("", styleLine("Huge", "30000", "100")),
                  event("A{\\rHuge}B"),
                  "3,0,Default,,0,0,0,,A{\\rHuge}{\\fscx1.920000\\fscy1.920000}B"},
        // Animations reach their targets; values set over before any text
        // is drawn are never seen.
        BoundCase{"AnimatedUp", header(), event("{\\t(0,1000,\\fscx100000\\fscy100000)}W"),
                  "3,0,Default,,0,0,0,,{\\t(0,1000,\\fscx100000\\fscy100000)}"
                  "{\\fscx2400.000000\\fscy2400.000000}W"},
        BoundCase{"AnimatedDown", header(), event("{\\fs20000\\t(\\fs20)}W"),
                  "3,0,Default,,0,0,0,,{\\fs20000\\t(\\fs20)}{\\fscx2.880000\\fscy2.880000}W"},
        BoundCase{"SetOver", header(), event("{\\fscx100000\\fscy100000\\fscx100\\fscy100}W"),
                  nullptr},
        BoundCase{"ResetOver", header(), event("{\\fs20000\\r}W"), nullptr},
        BoundCase{"ScalesResetOver", header(), event("{\\fscx100000\\fscy100000\\fsc}W"), nullptr},
        // Once bounded, the rest of the event is within the bound.
        BoundCase{"Runs", header(), event("A{\\fscx100000\\fscy100000}B,{\\b1}C"),
                  "3,0,Default,,0,0,0,,A{\\fscx100000\\fscy100000}"
                  "{\\fscx2400.000000\\fscy2400.000000}B,{\\b1}C"},
        // Drawings are left alone; a brace nothing closes is text.
        BoundCase{"Drawing", header(), event("{\\p1\\fscx100000\\fscy100000}m 0 0 l 1 0 1 1{\\p0}"),
                  nullptr},
        BoundCase{"UnclosedBrace", header(), event("{\\fscx100000\\fscy100000 W"), nullptr},
        BoundCase{"NoHeader", QByteArray(), event("{\\fs20000}W"),
                  "3,0,Default,,0,0,0,,{\\fs20000}{\\fscx2.880000\\fscy2.880000}W"},
        BoundCase{"NotAnEvent", header(), QByteArray("3,0,Default"), nullptr}),
    [](const ::testing::TestParamInfo<BoundCase>& info) { return std::string(info.param.name); });

// An older script with its fields in another order: the style and the text
// are found by the Format line.
TEST(SsaGlyphBoundFieldsTest, FindsTheStyleAndTextByTheFormatLine) {
    const SsaGlyphBound bound(
        "[Script Info]\nScriptType: v4.00\n[V4 Styles]\n"
        "Format: Name, Fontname, Fontsize\nStyle: Huge,Sans,30000\nStyle: Small,Sans,10\n"
        "[Events]\n"
        "Format: Start, End, Marked, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n");
    EXPECT_EQ(bound.bounded("0,Marked=0,Huge,,0,0,0,,Big, bigger").value_or("(unchanged)"),
              QByteArray("0,Marked=0,Huge,,0,0,0,,{\\fscx1.920000\\fscy1.920000}Big, bigger"));
    EXPECT_FALSE(bound.bounded("0,Marked=0,Small,,0,0,0,,{\\fs40}Small").has_value());
    EXPECT_EQ(bound.largestEm(), 576);
}

} // namespace
} // namespace namido::media
