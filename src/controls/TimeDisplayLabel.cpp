#include "controls/TimeDisplayLabel.h"

#include <QPainter>

namespace namido {

TimeDisplayLabel::TimeDisplayLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    // On a panel Qt would take the button text colour; the display keeps its own.
    setForegroundRole(QPalette::WindowText);
}

void TimeDisplayLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QFontMetrics metrics(font());
    int top = 0;
    for (const QString& line : text().split(QLatin1Char('\n'))) {
        painter.drawText(QRect(0, top, width(), metrics.height()),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, line);
        top += metrics.lineSpacing();
    }
}

} // namespace namido
