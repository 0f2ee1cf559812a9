#pragma once

// The picture a video window shows once a seek has settled.

#include "EngineWaits.h"
#include "media/output/VideoWindow.h"

#include <QImage>
#include <gtest/gtest.h>

namespace namido::test {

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
    return window.frame().image.copy();
}

} // namespace namido::test
