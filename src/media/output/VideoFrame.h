#pragma once

// One decoded picture on its way to the video area. The image usually wraps
// the decoder's buffer without a copy (the buffer is released with the last
// copy of the image).

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QtGlobal>

#include <vector>

namespace namido::media {

// A picture laid over the frame when it is painted (a subtitle), drawn for the
// size the frame is shown at rather than the frame's own: sharp where a small
// frame is enlarged.
struct FrameOverlay {
    QImage image;        // premultiplied ARGB, at the size it is to be shown at
    QRectF place;        // where it goes, in the frame's pixels
    qreal opacity = 1.0; // of the whole picture, over its own alpha
};

struct VideoFrame {
    QImage image;                       // 32-bit RGB
    QSize pixelAspect{1, 1};            // width : height of one pixel of image
    qint64 timestamp = -1;              // stream time in 100-ns units, -1 when unknown
    std::vector<FrameOverlay> overlays; // painted over the image, in this order

    bool isNull() const { return image.isNull(); }
    // The size the picture has on a screen with square pixels.
    QSizeF displaySize() const {
        return {image.width() * qreal(pixelAspect.width()) / pixelAspect.height(),
                qreal(image.height())};
    }
};

} // namespace namido::media
