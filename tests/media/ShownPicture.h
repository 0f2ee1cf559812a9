#pragma once

#include "media/output/VideoWindow.h"

#include <QImage>
#include <QPainter>

namespace namido::test {

// The picture as the window shows it, at the size it is shown: text
// subtitles are laid over the frame when it is painted, drawn for that size.
inline QImage shownPicture(const media::VideoWindow& window) {
    QImage area(window.size(), QImage::Format_RGB32);
    QPainter painter(&area);
    window.paintPicture(painter);
    painter.end();
    return area.copy(window.pictureRect());
}

} // namespace namido::test
