#pragma once

// The video area: a pure view. It paints the latest frame letter-boxed on black
// at every size (pixel aspect ratio honoured), with the frame's overlays (text
// subtitles, drawn for the size shown) over it, or, while no frame is shown,
// the idle picture stretched over the whole area. It emits nothing of its own; the
// owner watches its mouse and key events with an event filter. Nothing here
// needs a native window, so the widget may be moved into another top-level
// window at any time. While it has the keyboard focus and the keyboard moved
// the focus last, a dotted frame along its edges marks it.
//
// Over the picture it writes short messages (showMessage): the on-screen
// display of what a key did, drawn like subtitles at the area's own
// resolution, never into the frame itself.

#include "media/output/VideoFrame.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <optional>
#include <utility>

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

    static constexpr std::chrono::milliseconds kMessageDuration{2000};
    // Writes `text` at the top left of the area, white with a dark outline
    // as subtitles are, at a size that follows the area's height (full
    // screen included), for `duration`; a new message replaces the one
    // showing. It shows over a frame only, never over the idle picture, and
    // goes with the frame (clearFrame). The frame itself never holds it, so
    // snapshots have none.
    void showMessage(const QString& text, std::chrono::milliseconds duration = kMessageDuration);
    // The message showing now; empty when none.
    QString message() const;
    // Where the message is drawn, in widget coordinates; empty when none.
    QRect messageRect() const;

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
    void paintMessage(QPainter& painter);
    void clearMessage();
    // The message drawn once for the area's size, then only copied on each paint.
    const QImage& messageImage() const;

    VideoFrame frame_;
    QImage idle_;
    quint64 framesShown_ = 0;
    QString message_;
    QTimer messageTimer_;
    mutable QImage messageImage_;                      // for messageKey_
    mutable std::pair<int, qreal> messageKey_{0, 0.0}; // the text's pixel size, the ratio
};

} // namespace namido::media
