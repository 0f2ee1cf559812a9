#pragma once

// The picture a video window shows, and the one it shows once a seek has
// settled.

#include "EngineWaits.h"
#include "media/output/VideoWindow.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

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

// The picture shown once a seek to `at` (in 100-ns units) has settled,
// paused or stopped: the frame of that time, of a clip of 25 frames a second.
inline QImage settledFrameAt(media::MediaEngine& engine, const media::VideoWindow& window,
                             qint64 at) {
    constexpr qint64 kFrame = 400'000;
    QSignalSpy settled(&engine, &media::MediaEngine::positionSettled);
    engine.setPositions(at, std::nullopt);
    EXPECT_TRUE(waitForSignal(settled));
    EXPECT_TRUE(waitUntil(
        [&] { return window.frameTimestamp() <= at && window.frameTimestamp() > at - kFrame; }));
    // The preroll's picture arrives as a queued delivery of its own.
    QTest::qWait(50);
    return shownPicture(window);
}

} // namespace namido::test
