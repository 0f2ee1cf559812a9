#pragma once

#include <QLabel>

namespace namido {

// The digital time display: lines of plain text, ampersands shown as they
// are, each line as high as the window font's own line spacing. A plain label
// would take the taller spacing of a fallback font for a line with Japanese
// characters, and the third line would no longer fit.
class TimeDisplayLabel : public QLabel {
    Q_OBJECT
public:
    explicit TimeDisplayLabel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace namido
