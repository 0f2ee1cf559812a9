#include "media/output/VideoCover.h"

#include "media/output/VideoWindow.h"

#include <QPaintEvent>
#include <QPainter>

namespace namido::media {

VideoCover::VideoCover(VideoWindow* video) : QWidget(video), video_(video) {
    // Every pixel is the picture's: nothing of the area behind is painted first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void VideoCover::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setClipRegion(event->region());
    // The area paints in its own coordinates; the cover is a part of it.
    painter.translate(-geometry().topLeft());
    video_->paintPicture(painter);
}

} // namespace namido::media
