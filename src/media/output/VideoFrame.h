#pragma once

// One decoded picture on its way to the video area. The image usually wraps
// the decoder's buffer without a copy (the buffer is released with the last
// copy of the image).

#include <QImage>
#include <QSize>
#include <QtGlobal>

namespace namido::media {

struct VideoFrame {
    QImage image;            // 32-bit RGB
    QSize pixelAspect{1, 1}; // width : height of one pixel of image
    qint64 timestamp = -1;   // stream time in 100-ns units, -1 when unknown

    bool isNull() const { return image.isNull(); }
    // The size the picture has on a screen with square pixels.
    QSizeF displaySize() const {
        return {image.width() * qreal(pixelAspect.width()) / pixelAspect.height(),
                qreal(image.height())};
    }
};

} // namespace namido::media
