// Plays one medium through the engine into a VideoWindow, as the window
// would (render, run to the end, close), and tells on its standard output
// what the hostile-subtitle test measures of it:
//
//   rendered N        frames that reached the video sink in time
//   dropped N         frames the sink dropped as late
//   complete 0|1      whether the medium played to its end
//   close_ms N        how long the close took
//   ui_stall_ms N     the longest time the UI thread did not answer a timer,
//                     from the open to the end of the close
//   peak_rss_kb N     the process's peak resident memory
//
// A process of its own for each medium, so that its peak memory is that of
// the one medium. Usage: subtitle_probe MEDIUM [WIDTHxHEIGHT]
#include "media/engine/MediaEngine.h"
#include "media/output/VideoWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

using namespace namido::media;

namespace {

// Far beyond the 4 s clips the test plays.
constexpr int kPlayBoundMs = 60000;
constexpr int kTimerIntervalMs = 10;

// The longest gap between two ticks of a timer on the UI thread.
class StallWatch {
public:
    StallWatch() {
        QObject::connect(&timer_, &QTimer::timeout,
                         [this] { longest_ = std::max(longest_, sinceTick_.restart()); });
        sinceTick_.start();
        timer_.start(kTimerIntervalMs);
    }
    qint64 longestMs() const { return std::max(longest_, sinceTick_.elapsed()); }

private:
    QTimer timer_;
    QElapsedTimer sinceTick_;
    qint64 longest_ = 0;
};

bool playToTheEnd(MediaEngine& engine) {
    QEventLoop loop;
    bool complete = false;
    QObject::connect(&engine, &MediaEngine::graphComplete, &loop, [&] {
        complete = true;
        loop.quit();
    });
    QObject::connect(&engine, &MediaEngine::playbackError, &loop, &QEventLoop::quit);
    QTimer::singleShot(kPlayBoundMs, &loop, &QEventLoop::quit);
    engine.run();
    loop.exec();
    return complete;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: subtitle_probe MEDIUM [WIDTHxHEIGHT]\n");
        return 2;
    }
    int width = 640;
    int height = 480;
    if (argc > 2)
        std::sscanf(argv[2], "%dx%d", &width, &height);
    VideoWindow window;
    window.resize(width, height);
    window.show();
    MediaEngine engine;
    engine.setVideoWindow(&window);
    engine.setActive(true);
    StallWatch stalls;
    bool complete = false;
    try {
        engine.renderFile(QString::fromLocal8Bit(argv[1]));
        complete = playToTheEnd(engine);
    } catch (const EngineError& error) {
        std::fprintf(stderr, "render failed: %s\n", error.what());
        return 1;
    }
    const MediaEngine::VideoStatistics statistics = engine.videoStatistics();
    QElapsedTimer close;
    close.start();
    engine.clearGraph();
    engine.setActive(false);
    const qint64 closeMs = close.elapsed();
    QCoreApplication::processEvents();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("rendered %llu\ndropped %llu\ncomplete %d\nclose_ms %lld\nui_stall_ms "
                "%lld\npeak_rss_kb %ld\n",
                static_cast<unsigned long long>(statistics.rendered),
                static_cast<unsigned long long>(statistics.dropped), complete ? 1 : 0,
                static_cast<long long>(closeMs), static_cast<long long>(stalls.longestMs()),
                usage.ru_maxrss);
    return 0;
}
