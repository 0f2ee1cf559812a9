// The time display's lines in its fixed rectangle: all three readable in the
// fonts a first start gets, and a line too long for the width cut with "…".

#include "colours.h"
#include "controls/TimeDisplayLabel.h"
#include "controls/TimeDisplayLines.h"

#include <QImage>
#include <QTextBoundaryFinder>
#include <gtest/gtest.h>

namespace namido {
namespace {

// The display's size in the designed window (the panel less its margins).
constexpr QSize kDisplaySize{217, 42};

QImage Shown(const QFont& font, const QString& text) {
    TimeDisplayLabel label;
    QPalette lime = label.palette();
    lime.setColor(QPalette::Window, Qt::black);
    lime.setColor(QPalette::WindowText, QColor(0, 255, 0));
    label.setPalette(lime);
    label.setAutoFillBackground(true);
    label.setFont(font);
    label.resize(kDisplaySize);
    label.setText(text);
    return label.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The defaults of a first start: Qt's "Sans Serif" at 9 points, which a
// Latin desktop finds in DejaVu Sans and a Japanese one in Noto Sans CJK.
TEST(TimeDisplay, ThreeLinesShowWholeInTheFontsOfAFirstStart) {
    for (const char* family : {"DejaVu Sans", "Noto Sans CJK JP"}) {
        SCOPED_TRACE(family);
        const QImage shown =
            Shown(QFont(QString::fromLatin1(family), 9), "0:00:02 / 0:00:03\nclip.mp4\n320x240");
        const auto bands = test::limeInkBands(shown);
        ASSERT_EQ(bands.size(), 3u);
        // The last line's digits end above the bottom edge, not cut by it.
        EXPECT_LT(bands.back().second, shown.height() - 1);
        EXPECT_GT(bands.front().first, 0);
    }
}

TEST(TimeDisplay, ALineThatFitsIsShownWhole) {
    const QFontMetrics metrics(QFont(QStringLiteral("Noto Sans CJK JP"), 9));
    for (const char* line : {"0:00:02 / 0:00:03", "clip.mp4", "日本語の動画.mp4", "", "接続中..."})
        EXPECT_EQ(FitTimeDisplayLine(QString::fromUtf8(line), metrics, 217),
                  QString::fromUtf8(line));
}

// Cut at the end with "…", at a character's boundary, within the width; a
// file name keeps its extension.
TEST(TimeDisplay, ALongLineIsCutWithAnEllipsisAtACharactersBoundary) {
    const QFontMetrics metrics(QFont(QStringLiteral("Noto Sans CJK JP"), 9));
    const QString ellipsis(QChar(0x2026));
    const struct {
        const char* line;
        const char* kept; // what stays after the ellipsis
    } cases[] = {
        {"とても長い名前のファイルですがこれでも足りないので長くします.mp4", ".mp4"},
        {"A very long file name of a holiday film with the family.mkv", ".mkv"},
        // Characters beyond the 16-bit range, and a kana with its combining mark.
        {"𠮷野家𠮷野家𠮷野家𠮷野家𠮷野家𠮷野家𠮷野家𠮷野家𠮷野家.webm", ".webm"},
        {"か\u3099き\u3099く\u3099け\u3099こ\u3099さ\u3099し\u3099す\u3099せ\u3099そ\u3099"
         "た\u3099ち\u3099つ\u3099て\u3099と\u3099は\u3099ひ\u3099ふ\u3099へ\u3099ほ\u3099.avi",
         ".avi"},
        {"a name without any extension at all, and rather long too", ""},
        {"a name whose ending after its last dot.is far too long to be an extension", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const QString line = QString::fromUtf8(c.line);
        const QString shown = FitTimeDisplayLine(line, metrics, 217);
        EXPECT_LE(metrics.horizontalAdvance(shown), 217);
        const QString kept = QString::fromUtf8(c.kept);
        ASSERT_TRUE(shown.endsWith(ellipsis + kept)) << shown.toStdString();
        const QString start = shown.left(shown.size() - kept.size() - 1);
        EXPECT_GT(start.size(), 4);
        EXPECT_TRUE(line.startsWith(start));
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, line);
        graphemes.setPosition(int(start.size()));
        EXPECT_TRUE(graphemes.isAtBoundary()) << "cut inside a character";
    }
}

} // namespace
} // namespace namido
