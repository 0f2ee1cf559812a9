/*
 * Draws a flat panel whose background Qt fills from the palette, so painting adds only the frame
 * lines, and each resize is passed on as a signal.
 */
#include "controls/BevelPanel.h"

#include <QApplication>
#include <QPainter>

namespace namido {

BevelPanel::BevelPanel(const QString& name, Bevel outer, Bevel inner, QWidget* parent)
    : QWidget(parent), outer_(outer), inner_(inner) {
    setObjectName(name);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
}

// Only this widget's Button role changes; the bevel lines read the application's palette and keep
// their colours.
void BevelPanel::setColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::Button, color);
    setPalette(p);
}

int BevelPanel::borderWidth() const {
    return (outer_ != Bevel::None ? 1 : 0) + (inner_ != Bevel::None ? 1 : 0);
}

void BevelPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Bevels take the application's light and dark even on a black panel.
    const QPalette& colors = QApplication::palette();
    QRect frame = rect();
    // Outer first, then inner. An absent bevel does not shrink the frame, so a lone inner one lies
    // on the edge. With both on a 100 by 40 panel, the second spans x 1 to 98 and y 1 to 38.
    for (Bevel bevel : {outer_, inner_}) {
        if (bevel == Bevel::None)
            continue;
        const QColor topLeft =
            colors.color(bevel == Bevel::Raised ? QPalette::Light : QPalette::Dark);
        const QColor bottomRight =
            colors.color(bevel == Bevel::Raised ? QPalette::Dark : QPalette::Light);
        painter.setPen(topLeft);
        painter.drawLine(frame.topLeft(), frame.topRight());
        painter.drawLine(frame.topLeft(), frame.bottomLeft());
        // Drawn second, this colour takes the shared top-right and bottom-left corner pixels.
        painter.setPen(bottomRight);
        painter.drawLine(frame.bottomLeft(), frame.bottomRight());
        painter.drawLine(frame.topRight(), frame.bottomRight());
        frame.adjust(1, 1, -1, -1);
    }
}

void BevelPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    emit resized();
}

} // namespace namido
