// Han characters of subtitles take their Japanese forms whatever the
// desktop's locale. Through the engine into a real VideoWindow (offscreen),
// 直 and 写 are drawn by the text renderer (a SubRip file, as the subtitles
// and as the second line) and by libass (an ASS script whose style names a
// font without them, so that libass falls back on a face fontconfig gives); each is compared with
// what the Japanese and the Simplified Chinese faces of Noto Sans CJK draw of it. The Japanese and
// the Chinese forms of both characters differ. The test runs once more with the locale of a Chinese
// desktop (tests/media/CMakeLists.txt), which, left to itself, has both renderers draw the Chinese
// forms.
#include "EngineWaits.h"
#include "SettledFrame.h"
#include "fixtures.h"
#include "media/output/VideoWindow.h"
#include "unicode/NativePaths.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <gst/gst.h>

#include <clocale>
#include <cstdlib>
#include <vector>

#include <unistd.h>

namespace namido::media {
namespace {

using test::fixture;
using test::waitUntil;

constexpr qint64 kSecond = 10'000'000;
// The cues of both files: the first character from 0.5 to 1.5 s, the second
// from 2.0 to 3.0 s.
constexpr qint64 kInFirstCue = kSecond;
constexpr qint64 kInSecondCue = kSecond * 25 / 10;

const char kSubRip[] = "1\n00:00:00,500 --> 00:00:01,500\n直\n\n"
                       "2\n00:00:02,000 --> 00:00:03,000\n写\n\n"
                       "3\n00:10:00,000 --> 00:10:01,000\nlong after the end of the picture\n\n";

// DejaVu Sans has no Han characters. Bold, as the text renderer draws.
const char kScript[] =
    "[Script Info]\nScriptType: v4.00+\nPlayResX: 320\nPlayResY: 240\n\n"
    "[V4+ Styles]\nFormat: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, "
    "OutlineColour, BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, "
    "Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\n"
    "Style: Default,DejaVu Sans,48,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,-1,0,0,0,100,"
    "100,0,0,1,2,0,2,10,10,10,1\n\n"
    "[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
    "Dialogue: 0,0:00:00.50,0:00:01.50,Default,,0,0,0,,直\n"
    "Dialogue: 0,0:00:02.00,0:00:03.00,Default,,0,0,0,,写\n";

// The bright pixels of an image (the fill of white text, not its dark
// outline nor the grey picture), and their bounds.
struct Ink {
    QImage bright; // white where the image is bright, black elsewhere
    QRect bounds;
};

Ink inkOf(const QImage& image) {
    Ink ink{QImage(image.size(), QImage::Format_Grayscale8), {}};
    ink.bright.fill(0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) > 160) {
                ink.bright.setPixel(x, y, 0xFFFFFF);
                ink.bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return ink;
}

// A glyph's shape, whatever its size: its ink within its bounds, sampled
// onto a square grid.
constexpr int kGrid = 32;
using Shape = std::vector<bool>;

Shape shapeOf(const Ink& ink) {
    if (ink.bounds.isEmpty())
        return {};
    const QImage grid = ink.bright.copy(ink.bounds)
                            .scaled(kGrid, kGrid, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    Shape shape;
    for (int y = 0; y < kGrid; ++y) {
        for (int x = 0; x < kGrid; ++x)
            shape.push_back(qGray(grid.pixel(x, y)) >= 128);
    }
    return shape;
}

// The share of the grid where two shapes differ.
double distance(const Shape& a, const Shape& b) {
    if (a.size() != b.size() || a.empty())
        return 1.0;
    int differing = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        differing += a[i] != b[i];
    return double(differing) / double(a.size());
}

// What a face draws of a character in a language at a size, white on black:
// Pango, through GStreamer's text renderer, with the family and the language
// named.
QImage drawnByFace(const char* family, const char* language, const char* character, int pixels) {
    const int side = pixels * 2;
    const QByteArray description =
        "videotestsrc pattern=black num-buffers=1 ! video/x-raw,format=BGRx,width=" +
        QByteArray::number(side) + ",height=" + QByteArray::number(side) +
        " ! textoverlay name=text auto-resize=false halignment=center valignment=center"
        " ! fakesink name=sink";
    GstElement* pipeline = gst_parse_launch(description.constData(), nullptr);
    if (!pipeline)
        return {};
    GstElement* text = gst_bin_get_by_name(GST_BIN(pipeline), "text");
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    const QByteArray font = QByteArray(family) + " Bold " + QByteArray::number(pixels) + "px";
    const QByteArray markup =
        "<span lang=\"" + QByteArray(language) + "\">" + QByteArray(character) + "</span>";
    g_object_set(text, "font-desc", font.constData(), "text", markup.constData(), nullptr);
    QImage image;
    gst_element_set_state(pipeline, GST_STATE_PAUSED);
    if (gst_element_get_state(pipeline, nullptr, nullptr, 20 * GST_SECOND) ==
        GST_STATE_CHANGE_SUCCESS) {
        GstSample* sample = nullptr;
        g_object_get(sink, "last-sample", &sample, nullptr);
        GstMapInfo map;
        if (sample && gst_buffer_map(gst_sample_get_buffer(sample), &map, GST_MAP_READ)) {
            image = QImage(map.data, side, side, side * 4, QImage::Format_RGB32).copy();
            gst_buffer_unmap(gst_sample_get_buffer(sample), &map);
        }
        if (sample)
            gst_sample_unref(sample);
    }
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(text);
    gst_object_unref(sink);
    gst_object_unref(pipeline);
    return image;
}

// The shape of a character as a face draws it in a language, drawn as tall
// as a glyph shown `height` pixels tall (strokes keep their share of a glyph
// only at about the same size).
Shape formOf(const char* family, const char* language, const char* character, int height) {
    constexpr int kTrial = 100;
    const QRect trial = inkOf(drawnByFace(family, language, character, kTrial)).bounds;
    if (trial.isEmpty())
        return {};
    return shapeOf(inkOf(
        drawnByFace(family, language, character, std::max(8, kTrial * height / trial.height()))));
}

struct RendererCase {
    const char* name;
    const char* extension; // of the subtitle file beside the medium
    const char* contents;
    bool secondLine = false; // the file shown as the second line alone
};

class SubtitleGlyphFormsTest : public ::testing::TestWithParam<RendererCase> {
protected:
    VideoWindow window;
    MediaEngine engine;
    QTemporaryDir folder;

    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        // Large enough for the strokes that tell the forms apart.
        window.resize(960, 720);
        window.show();
        engine.setVideoWindow(&window);
        engine.setActive(true);
    }

    // The flat grey clip under a name of the test's own, with the subtitle
    // file beside it, rendered.
    void renderWithSubtitles() {
        const QString clip = folder.path() + QStringLiteral("/glyphs.mkv");
        ASSERT_EQ(
            ::symlink(NativeFromPath(fixture(QStringLiteral("subtitles/plain.mkv"))).constData(),
                      NativeFromPath(clip).constData()),
            0);
        QFile file(folder.path() + QStringLiteral("/glyphs.") +
                   QString::fromLatin1(GetParam().extension));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(GetParam().contents), qint64(qstrlen(GetParam().contents)));
        file.close();
        engine.renderFile(clip, QString());
        ASSERT_TRUE(waitUntil([&] { return window.hasFrame(); }));
    }

    void expectJapaneseForm(qint64 at, const char* character) {
        SCOPED_TRACE(character);
        const Ink ink = inkOf(test::settledFrameAt(engine, window, at));
        ASSERT_FALSE(ink.bounds.isEmpty()) << "the cue is shown";
        const Shape shown = shapeOf(ink);
        const int height = ink.bounds.height();
        const Shape japanese = formOf("Noto Sans CJK JP", "ja", character, height);
        const Shape chinese = formOf("Noto Sans CJK SC", "zh-cn", character, height);
        ASSERT_FALSE(japanese.empty());
        ASSERT_GT(distance(japanese, chinese), 0.1) << "the two forms differ";
        const double toJapanese = distance(shown, japanese);
        const double toChinese = distance(shown, chinese);
        EXPECT_LT(toJapanese * 2, toChinese)
            << "the Japanese form, far closer to it than to the Chinese one: " << toJapanese
            << " from the Japanese form, " << toChinese << " from the Chinese one";
    }
};

TEST_P(SubtitleGlyphFormsTest, HanCharactersTakeTheirJapaneseForms) {
    // The second run must have the locale it names in force, not the C
    // locale a missing one leaves (scripts/setup generates it).
    const char* wanted = std::getenv("LANG");
    if (wanted && std::string(wanted).rfind("zh_", 0) == 0) {
        ASSERT_EQ(std::string(std::setlocale(LC_CTYPE, nullptr)), wanted)
            << "the locale is generated";
    }
    renderWithSubtitles();
    if (GetParam().secondLine) {
        engine.selectSubtitleStream(-1);
        engine.selectSecondSubtitleStream(0);
    }
    expectJapaneseForm(kInFirstCue, "直");
    expectJapaneseForm(kInSecondCue, "写");
}

INSTANTIATE_TEST_SUITE_P(Renderers, SubtitleGlyphFormsTest,
                         ::testing::Values(RendererCase{"Text", "srt", kSubRip},
                                           RendererCase{"Ssa", "ass", kScript},
                                           RendererCase{"SecondLine", "srt", kSubRip, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace namido::media
