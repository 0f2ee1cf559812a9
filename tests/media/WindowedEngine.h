#pragma once

// The engine painting into a real VideoWindow of the designed size
// (offscreen), for tests that look at the picture.

#include "EngineWaits.h"
#include "fixtures.h"
#include "media/engine/MediaEngine.h"
#include "media/output/VideoWindow.h"

#include <gtest/gtest.h>

namespace namido::test {

class WindowedEngineTest : public ::testing::Test {
protected:
    media::VideoWindow window;
    media::MediaEngine engine;

    void SetUp() override {
        window.resize(580, 391);
        window.show();
        engine.setVideoWindow(&window);
        engine.setActive(true);
    }

    // Renders a file and waits for its first picture.
    void render(const char* name) {
        engine.renderFile(fixture(QString::fromUtf8(name)));
        ASSERT_TRUE(waitUntil([&] { return window.hasFrame(); }));
    }
};

} // namespace namido::test
