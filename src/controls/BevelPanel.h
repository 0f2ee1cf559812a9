#pragma once

#include <QWidget>

namespace namido {

// A panel with the classic one-pixel bevels: an outer and an inner frame, each
// raised, lowered or absent. Its background is the palette's button face
// unless a colour is given.
class BevelPanel : public QWidget {
    Q_OBJECT
public:
    enum class Bevel { None, Raised, Lowered };

    BevelPanel(const QString& name, Bevel outer, Bevel inner, QWidget* parent);
    void setColor(const QColor& color);
    // Width of the frame on each side: one pixel per bevel.
    int borderWidth() const;

signals:
    void resized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Bevel outer_;
    Bevel inner_;
};

} // namespace namido
