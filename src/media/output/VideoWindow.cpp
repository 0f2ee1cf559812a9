#include "media/output/VideoWindow.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace namido::media {

namespace {

// The message's letters are a share of the area's height, as subtitles are
// of the picture's, and never smaller than a menu's.
constexpr int kMessageLinesPerHeight = 18;
constexpr int kSmallestMessagePixels = 12;
// The outline, as a share of the letters' size, dark enough for white
// letters to read over a white picture.
constexpr int kOutlinePerPixels = 10;
const QColor kOutlineColor(0, 0, 0, 230);

int messagePixels(int areaHeight) {
    return std::max(kSmallestMessagePixels, areaHeight / kMessageLinesPerHeight);
}

} // namespace

VideoWindow::VideoWindow(QWidget* parent) : QWidget(parent) {
    // Every pixel is painted on each paint event: no background fill first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    messageTimer_.setSingleShot(true);
    // A coarse timer may end a message a twentieth early.
    messageTimer_.setTimerType(Qt::PreciseTimer);
    connect(&messageTimer_, &QTimer::timeout, this, &VideoWindow::clearMessage);
}

VideoWindow::~VideoWindow() = default;

void VideoWindow::setIdlePicture(const QImage& picture) {
    // Converted once here, so that each stretch paints from the screen's format.
    idle_ = picture.format() == QImage::Format_RGB32
                ? picture
                : picture.convertToFormat(QImage::Format_RGB32);
    if (!hasFrame())
        update();
}

void VideoWindow::clearFrame() {
    frame_ = VideoFrame();
    message_.clear();
    messageTimer_.stop();
    update();
}

void VideoWindow::showFrame(const VideoFrame& frame) {
    const bool first = !hasFrame();
    const QRect before = pictureRect();
    frame_ = frame;
    ++framesShown_;
    const QRect after = pictureRect();
    // The first picture of a medium is painted at once: the caller may be in
    // the middle of opening it, with more to do before events flow again.
    if (first)
        repaint();
    else if (before == after)
        update(after);
    else
        update();
}

bool VideoWindow::hasFrame() const {
    return !frame_.isNull();
}

const VideoFrame& VideoWindow::frame() const {
    return frame_;
}

qint64 VideoWindow::frameTimestamp() const {
    return hasFrame() ? frame_.timestamp : -1;
}

quint64 VideoWindow::framesShown() const {
    return framesShown_;
}

void VideoWindow::showMessage(const QString& text, std::chrono::milliseconds duration) {
    const QRect before = messageRect();
    message_ = text;
    messageImage_ = QImage(); // drawn again at the next paint
    messageKey_ = {};
    messageTimer_.start(duration);
    update(before.united(messageRect()));
}

QString VideoWindow::message() const {
    return message_;
}

void VideoWindow::clearMessage() {
    const QRect before = messageRect();
    message_.clear();
    update(before);
}

QRect VideoWindow::messageRect() const {
    if (message_.isEmpty())
        return {};
    const QImage& image = messageImage();
    const int margin = messagePixels(height()) / 2;
    const qreal ratio = image.devicePixelRatio();
    return {margin, margin, qCeil(image.width() / ratio), qCeil(image.height() / ratio)};
}

// White letters over a dark outline, drawn for the area's current size and
// pixel ratio, so that they are sharp at any size of the window.
const QImage& VideoWindow::messageImage() const {
    const int pixels = messagePixels(height());
    const qreal ratio = devicePixelRatioF();
    if (!messageImage_.isNull() && messageKey_ == std::pair(pixels, ratio))
        return messageImage_;
    messageKey_ = {pixels, ratio};
    QFont letters = font();
    letters.setPixelSize(pixels);
    letters.setBold(true);
    QPainterPath path;
    path.addText(0, 0, letters, message_);
    const qreal outline = std::max(1.5, qreal(pixels) / kOutlinePerPixels);
    const QRectF bounds = path.boundingRect().adjusted(-outline, -outline, outline, outline);
    messageImage_ = QImage((bounds.size() * ratio).toSize().expandedTo({1, 1}),
                           QImage::Format_ARGB32_Premultiplied);
    messageImage_.setDevicePixelRatio(ratio);
    messageImage_.fill(Qt::transparent);
    QPainter painter(&messageImage_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(-bounds.topLeft());
    painter.strokePath(
        path, QPen(kOutlineColor, 2 * outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.fillPath(path, Qt::white);
    return messageImage_;
}

QRect VideoWindow::letterBox(const QSize& area, const QSizeF& displaySize) {
    if (area.isEmpty() || displaySize.isEmpty())
        return {};
    const qreal scale =
        std::min(area.width() / displaySize.width(), area.height() / displaySize.height());
    const int width =
        std::clamp(static_cast<int>(std::lround(displaySize.width() * scale)), 1, area.width());
    const int height =
        std::clamp(static_cast<int>(std::lround(displaySize.height() * scale)), 1, area.height());
    return {(area.width() - width) / 2, (area.height() - height) / 2, width, height};
}

std::optional<QPointF> VideoWindow::framePoint(const QPoint& widgetPoint) const {
    const QRect picture = pictureRect();
    if (!picture.contains(widgetPoint))
        return std::nullopt;
    const QSize frame = frame_.image.size();
    const qreal x = widgetPoint.x() - picture.x();
    const qreal y = widgetPoint.y() - picture.y();
    return QPointF(x * frame.width() / picture.width(), y * frame.height() / picture.height());
}

QRect VideoWindow::pictureRect() const {
    if (!hasFrame())
        return {};
    const QRect box = letterBox(size(), frame_.displaySize());
    // A frame already scaled for this area may differ from the box by a pixel of
    // rounding; it is then shown as it is rather than scaled again.
    const qreal ratio = devicePixelRatioF();
    const QSize logical(qRound(frame_.image.width() / ratio),
                        qRound(frame_.image.height() / ratio));
    const bool squarePixels = frame_.pixelAspect.width() == frame_.pixelAspect.height();
    if (squarePixels && std::abs(logical.width() - box.width()) <= 1 &&
        std::abs(logical.height() - box.height()) <= 1 && logical.width() <= width() &&
        logical.height() <= height()) {
        return {(width() - logical.width()) / 2, (height() - logical.height()) / 2, logical.width(),
                logical.height()};
    }
    return box;
}

void VideoWindow::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    paintPicture(painter);
    // The messages, at the area's top left, are the area's own: the cover
    // laid over the panel shows the picture without them.
    if (hasFrame())
        paintMessage(painter);
    // As the platform's own controls do, the mark shows once the keyboard
    // has moved the focus.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange))
        paintFocusMark(painter);
}

void VideoWindow::paintPicture(QPainter& painter) const {
    if (hasFrame())
        paintFrame(painter);
    else
        paintIdle(painter);
}

// A dotted frame along the edges, white on black so that it shows on any picture.
void VideoWindow::paintFocusMark(QPainter& painter) {
    const QRect edge = rect().adjusted(0, 0, -1, -1);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 0));
    painter.drawRect(edge);
    painter.setPen(QPen(Qt::white, 0, Qt::DotLine));
    painter.drawRect(edge);
}

void VideoWindow::paintMessage(QPainter& painter) {
    if (message_.isEmpty())
        return;
    painter.drawImage(messageRect().topLeft(), messageImage());
}

void VideoWindow::paintIdle(QPainter& painter) const {
    if (idle_.isNull())
        painter.fillRect(rect(), Qt::black);
    else
        painter.drawImage(rect(), idle_);
}

void VideoWindow::paintFrame(QPainter& painter) const {
    const QRect target = pictureRect();
    for (const QRect& bar : QRegion(rect()).subtracted(QRegion(target)))
        painter.fillRect(bar, Qt::black);
    const QRectF source(frame_.image.rect());
    const bool scaled = qRound(target.width() * devicePixelRatioF()) != frame_.image.width() ||
                        qRound(target.height() * devicePixelRatioF()) != frame_.image.height();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, scaled);
    painter.drawImage(QRectF(target), frame_.image, source);
    paintOverlays(painter, target);
}

// Each overlay goes where it belongs on the picture as shown. It was drawn for
// that size: one that differs by the renderer's rounding is shown pixel for
// pixel, not resampled to a blur.
void VideoWindow::paintOverlays(QPainter& painter, const QRect& target) const {
    const qreal scaleX = qreal(target.width()) / frame_.image.width();
    const qreal scaleY = qreal(target.height()) / frame_.image.height();
    const qreal ratio = devicePixelRatioF();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const FrameOverlay& overlay : frame_.overlays) {
        const QRectF place(target.x() + overlay.place.x() * scaleX,
                           target.y() + overlay.place.y() * scaleY, overlay.place.width() * scaleX,
                           overlay.place.height() * scaleY);
        const QSizeF drawn = QSizeF(overlay.image.size()) / ratio;
        painter.setOpacity(overlay.opacity);
        if (std::abs(drawn.width() - place.width()) <= 2 &&
            std::abs(drawn.height() - place.height()) <= 2)
            painter.drawImage(QRectF(place.topLeft().toPoint(), drawn), overlay.image);
        else
            painter.drawImage(place, overlay.image);
    }
    painter.setOpacity(1.0);
}

} // namespace namido::media
