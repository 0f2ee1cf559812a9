#pragma once

#include <QLabel>

namespace namido {

// The digital time display: lines of plain text, ampersands shown as they
// are, laid out by the window font's own metrics (TimeDisplayLines.h). A
// plain label would take the taller spacing of a fallback font for a line
// with Japanese characters, and the third line would no longer fit.
class TimeDisplayLabel : public QLabel {
    Q_OBJECT
public:
    explicit TimeDisplayLabel(QWidget* parent = nullptr);

    // The lines as they are drawn, each fitted to the display's width.
    QStringList shownLines() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace namido
