#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace namido {

// The picture of a place of the seek bar, with that place's time under it
// in the time display's style (lime on black, the window's font). A child of
// the window that holds the bar, over the video above it; it never takes the
// pointer, the keyboard or a screen reader's attention: what it shows is the
// bar's own place, which the bar tells itself.
class SeekBarPreview : public QWidget {
    Q_OBJECT
public:
    static constexpr int Margin = 2;
    // Between the preview and the top of the bar.
    static constexpr int Gap = 2;

    explicit SeekBarPreview(QWidget* parent = nullptr);

    // Shows the picture and the time centred on `bottomCentre` (the parent's
    // coordinates), moved sideways as far as needed to stay within the parent.
    void showAt(const QImage& picture, const QString& time, const QPoint& bottomCentre);
    const QImage& picture() const { return picture_; }
    const QString& time() const { return time_; }
    // Where the picture is drawn, in the preview's own coordinates.
    QRect pictureRect() const;

    // The place of a preview of that size: its bottom centre at the point,
    // kept within an area of that width.
    static QRect Place(const QSize& size, const QPoint& bottomCentre, int areaWidth);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize sizeFor(const QImage& picture, const QString& time) const;
    void composeFace();

    QImage picture_;
    QString time_;
    QPixmap face_;
};

} // namespace namido
