#include "controls/TimeDisplayLines.h"

#include <algorithm>

namespace namido {
namespace {

// What the display shows: digits and punctuation, Latin letters with their
// ascenders and descenders, kana and kanji of Japanese file names.
const QString kInkSample = QStringLiteral("0123456789:/.xAbdfghjklpqy日本語のカナ");

// An extension worth keeping: a few characters after the last dot, no blank.
constexpr qsizetype kLongestExtension = 8;

} // namespace

QList<int> TimeDisplayBaselines(const QFontMetrics& metrics, int height, int count) {
    int first = metrics.ascent();
    int step = metrics.lineSpacing();
    const int lines = std::max(count, 1);
    if (first + (lines - 1) * step + metrics.descent() > height && lines > 1) {
        const QRect ink = metrics.tightBoundingRect(kInkSample);
        const int above = -ink.top();
        const int below = ink.bottom() + 1;
        first = above;
        // Never so close that one line's ink runs into the next one's.
        step = std::max(above + below, std::min(step, (height - above - below) / (lines - 1)));
    }
    QList<int> baselines;
    for (int i = 0; i < lines; ++i)
        baselines.append(first + i * step);
    return baselines;
}

QString FitTimeDisplayLine(const QString& line, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(line) <= width)
        return line;
    const qsizetype dot = line.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot > 0 ? line.mid(dot) : QString();
    const bool keepExtension = extension.size() > 1 && extension.size() <= kLongestExtension &&
                               !extension.contains(QLatin1Char(' ')) &&
                               metrics.horizontalAdvance(extension) * 2 <= width;
    if (!keepExtension)
        return metrics.elidedText(line, Qt::ElideRight, width);
    const int room = width - metrics.horizontalAdvance(extension);
    QString stem = metrics.elidedText(line.left(dot), Qt::ElideRight, room);
    // The stem alone may fit where stem and extension together do not.
    if (stem == line.left(dot))
        stem = metrics.elidedText(stem + QChar(0x2026), Qt::ElideRight, room);
    return stem + extension;
}

} // namespace namido
