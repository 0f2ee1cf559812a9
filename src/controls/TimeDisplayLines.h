#pragma once

// How the time display lays out its lines in its fixed rectangle.

#include <QFontMetrics>
#include <QList>
#include <QString>

namespace namido {

// The display is designed for three lines: time, file name, video size.
inline constexpr int kTimeDisplayLines = 3;

// The baselines of `count` lines in a rectangle `height` high. They lie one
// line spacing of the font apart when the lines fit so; otherwise closer, as
// close as the glyphs' own ink allows. A CJK font (the default on a Japanese
// desktop) spaces its lines half as high again as its letters: three of its
// lines would not fit where three lines of the glyphs do.
QList<int> TimeDisplayBaselines(const QFontMetrics& metrics, int height, int count);

// The line as it fits `width`: whole when it fits, else cut at its end with
// "…" at a character's boundary. A file name keeps its extension after the
// "…", so that the kind of file still shows.
QString FitTimeDisplayLine(const QString& line, const QFontMetrics& metrics, int width);

} // namespace namido
