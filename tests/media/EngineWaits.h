#pragma once

// Waiting for the engine's events in tests: every step waits for the event it
// expects within a generous bound, so a slow machine is never a failure.

#include "media/engine/MediaEngine.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace namido::test {

constexpr int kEventBoundMs = 20000;

// True when the spy has (or gets) at least `count` emissions within the bound.
inline bool waitForSignal(QSignalSpy& spy, int count = 1, int boundMs = kEventBoundMs) {
    QElapsedTimer timer;
    timer.start();
    while (spy.count() < count && timer.elapsed() < boundMs)
        spy.wait(static_cast<int>(boundMs - timer.elapsed()));
    return spy.count() >= count;
}

inline bool waitUntil(const std::function<bool()>& condition, int boundMs = kEventBoundMs) {
    return QTest::qWaitFor(condition, boundMs);
}

} // namespace namido::test
