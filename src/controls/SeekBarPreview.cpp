#include "controls/SeekBarPreview.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace namido {
namespace {

// The time display's lime; a grey frame sets the black off a dark picture.
const QColor kLime(0, 255, 0);
const QColor kFrame(128, 128, 128);

} // namespace

SeekBarPreview::SeekBarPreview(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SeekBarPreview"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // Not marked opaque, though it paints every pixel: the video under an
    // opaque child is painted through a clip with a hole, on a slow path
    // (Qt then scales each frame in pieces, on its thread pool).
    hide();
}

QSize SeekBarPreview::sizeFor(const QImage& picture, const QString& time) const {
    const QFontMetrics metrics = fontMetrics();
    const int width = std::max(picture.width(), metrics.horizontalAdvance(time));
    return QSize(width + 2 * Margin, picture.height() + metrics.height() + 3 * Margin);
}

QRect SeekBarPreview::Place(const QSize& size, const QPoint& bottomCentre, int areaWidth) {
    const int left =
        std::clamp(bottomCentre.x() - size.width() / 2, 0, std::max(0, areaWidth - size.width()));
    return QRect(QPoint(left, bottomCentre.y() - size.height()), size);
}

void SeekBarPreview::showAt(const QImage& picture, const QString& time,
                            const QPoint& bottomCentre) {
    picture_ = picture;
    time_ = time;
    const int areaWidth = parentWidget() ? parentWidget()->width() : 0;
    setGeometry(Place(sizeFor(picture, time), bottomCentre, areaWidth));
    composeFace();
    raise();
    show();
    update();
}

QRect SeekBarPreview::pictureRect() const {
    return QRect(QPoint((width() - picture_.width()) / 2, Margin), picture_.size());
}

// Lying over the video, the preview is painted again with every frame under
// it: the face is composed once, and each paint is a copy of it.
void SeekBarPreview::composeFace() {
    face_ = QPixmap(size() * devicePixelRatioF());
    face_.setDevicePixelRatio(devicePixelRatioF());
    QPainter painter(&face_);
    painter.setFont(font());
    painter.fillRect(rect(), Qt::black);
    painter.setPen(kFrame);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.drawImage(pictureRect().topLeft(), picture_);
    painter.setPen(kLime);
    const QRect line(0, pictureRect().bottom() + 1 + Margin, width(),
                     height() - pictureRect().bottom() - 1 - Margin);
    painter.drawText(line, Qt::AlignHCenter | Qt::AlignTop, time_);
}

void SeekBarPreview::paintEvent(QPaintEvent* /*event*/) {
    QPainter(this).drawPixmap(0, 0, face_);
}

} // namespace namido
