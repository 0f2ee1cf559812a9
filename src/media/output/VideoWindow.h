#pragma once

// The video area: a pure view. It paints the latest frame letter-boxed on black
// at every size (pixel aspect ratio honoured), with the frame's overlays (text
// subtitles, drawn for the size shown) over it, or, while no frame is shown,
// the idle picture stretched over the whole area. It emits nothing of its own; the
// owner watches its mouse and key events with an event filter. Nothing here
// needs a native window, so the widget may be moved into another top-level
// window at any time. While it has the keyboard focus and the keyboard moved
// the focus last, a dotted frame along its edges marks it.

#include "media/output/VideoFrame.h"

#include <QWidget>

#include <optional>

namespace namido::media {

class VideoWindow : public QWidget {
    Q_OBJECT
public:
    explicit VideoWindow(QWidget* parent = nullptr);
    ~VideoWindow() override;

    // Shown while no frame is; a null image leaves the area black. Cheap enough
    // to call twice a second with a fresh picture.
    void setIdlePicture(const QImage& picture);
    // Back to the idle picture.
    void clearFrame();
    // Called by the engine on the UI thread with the newest decoded frame.
    void showFrame(const VideoFrame& frame);

    bool hasFrame() const;
    const VideoFrame& frame() const;
    // Stream time of the frame shown, in 100-ns units; -1 without a frame.
    qint64 frameTimestamp() const;
    // Where the frame is painted now, in widget coordinates; empty without one.
    QRect pictureRect() const;
    // The pixel of the frame shown under a point of the widget; nothing outside
    // the picture or without a frame.
    std::optional<QPointF> framePoint(const QPoint& widgetPoint) const;
    // Frames shown since construction (each showFrame counts once).
    quint64 framesShown() const;

    // Paints what the area shows, the frame letter-boxed or the idle picture,
    // in its own coordinates, into any painter: a widget laid over the area
    // shows the picture through itself with it (VideoCover.h).
    void paintPicture(QPainter& painter) const;

    // The largest rectangle of the aspect of displaySize centred in area.
    static QRect letterBox(const QSize& area, const QSizeF& displaySize);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintIdle(QPainter& painter) const;
    void paintFrame(QPainter& painter) const;
    void paintOverlays(QPainter& painter, const QRect& target) const;
    void paintFocusMark(QPainter& painter);

    VideoFrame frame_;
    QImage idle_;
    quint64 framesShown_ = 0;
};

} // namespace namido::media
