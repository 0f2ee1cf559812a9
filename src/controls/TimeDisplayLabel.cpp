#include "controls/TimeDisplayLabel.h"
#include "controls/TimeDisplayLines.h"

#include <QPainter>

#include <algorithm>

namespace namido {

TimeDisplayLabel::TimeDisplayLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    // On a panel Qt would take the button text colour; the display keeps its own.
    setForegroundRole(QPalette::WindowText);
}

QStringList TimeDisplayLabel::shownLines() const {
    const QFontMetrics metrics(font());
    QStringList lines = text().split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = FitTimeDisplayLine(line, metrics, width());
    return lines;
}

void TimeDisplayLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QStringList lines = shownLines();
    // Laid out for the designed lines, so that a line coming or going moves
    // none of the others.
    const QList<int> baselines = TimeDisplayBaselines(
        QFontMetrics(font()), height(), std::max<int>(int(lines.size()), kTimeDisplayLines));
    for (qsizetype i = 0; i < lines.size(); ++i)
        painter.drawText(QPoint(0, baselines[i]), lines[i]);
}

} // namespace namido
