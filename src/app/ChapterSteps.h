#pragma once

// Which chapter of a file a position is in, and what a chapter is called.

#include <QList>
#include <QString>

namespace namido {

// For a step to the next or the previous chapter, a position this close
// before a chapter's start counts as in it: right after a jump to a chapter
// the position may read a frame short of its start, and the step would go
// to the same chapter again.
inline constexpr qint64 kChapterLeeway = 5'000'000; // 0.5 s in 100-ns units

// The index of the chapter `position` lies in (`starts` ascending, 100-ns
// units); -1 before the first.
qsizetype ChapterIndexAt(const QList<qint64>& starts, qint64 position);

// A chapter's name in the menu and on the picture: its own, else
// "チャプター N" (N from 1).
QString ChapterCaption(qsizetype index, const QString& title);

// "チャプター N/M" and the chapter's own name, if it has one.
QString NumberOfChapter(qsizetype index, qsizetype count, const QString& title);

} // namespace namido
