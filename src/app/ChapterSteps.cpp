/*
 * Finds a position's chapter by binary search and builds the chapter texts, turning indexes from 0
 * into numbers from 1.
 */
#include "app/ChapterSteps.h"

#include <algorithm>

namespace namido {

qsizetype ChapterIndexAt(const QList<qint64>& starts, qint64 position) {
    // A position equal to a start is already in that chapter: with starts 0 and 100, position 100
    // gives 2 - 1 = 1.
    const auto after = std::upper_bound(starts.begin(), starts.end(), position);
    return (after - starts.begin()) - 1;
}

QString ChapterCaption(qsizetype index, const QString& title) {
    return title.isEmpty() ? QStringLiteral("チャプター %1").arg(index + 1) : title;
}

QString NumberOfChapter(qsizetype index, qsizetype count, const QString& title) {
    const QString number = QStringLiteral("チャプター %1/%2").arg(index + 1).arg(count);
    return title.isEmpty() ? number : number + QLatin1Char(' ') + title;
}

} // namespace namido
