// How long a frame step takes to show its frame, through the real engine and
// VideoWindow (580x391, offscreen), on clips given on the command line: from
// the call to the settled pipeline, for steps back from the last frame of a
// group of pictures (the whole group decoded again), back across a key frame
// (into the group before), and forward.
//   frame_step_bench CLIP...   (bench/make-clips makes bench-1080p-h264-gop250.mp4)
#include "media/engine/MediaEngine.h"
#include "media/output/VideoWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace namido::media;

namespace {

constexpr int kBoundMs = 60000;

// Milliseconds from the step to the settled pipeline; -1 when no step was made.
double timedStep(MediaEngine& engine, bool forwards) {
    QSignalSpy settled(&engine, &MediaEngine::positionSettled);
    QElapsedTimer timer;
    timer.start();
    if (!engine.stepFrame(forwards) || !settled.wait(kBoundMs))
        return -1;
    return double(timer.nsecsElapsed()) / 1e6;
}

void settleAt(MediaEngine& engine, qint64 position) {
    QSignalSpy settled(&engine, &MediaEngine::positionSettled);
    engine.setPositions(position, std::nullopt);
    settled.wait(kBoundMs);
}

struct Figures {
    double median = 0;
    double worst = 0;
};

Figures figuresOf(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    if (times.empty())
        return {};
    return {times[times.size() / 2], times.back()};
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    VideoWindow window;
    window.resize(580, 391);
    window.show();
    std::printf("%-32s %-34s %8s %8s\n", "clip", "step", "median", "worst");
    for (int i = 1; i < argc; ++i) {
        MediaEngine engine;
        engine.setVideoWindow(&window);
        engine.setActive(true);
        engine.renderFile(QString::fromLocal8Bit(argv[i]));
        const qint64 frame = engine.frameDuration().value_or(0);
        if (frame <= 0)
            continue;
        // Back from far into the file, step by step: most steps decode the
        // group from its key frame up to the frame before the one shown.
        settleAt(engine, engine.duration() * 3 / 4);
        std::vector<double> back;
        for (int n = 0; n < 30; ++n)
            back.push_back(timedStep(engine, false));
        std::vector<double> forwards;
        for (int n = 0; n < 30; ++n)
            forwards.push_back(timedStep(engine, true));
        const QByteArray name = QByteArray(argv[i]).mid(QByteArray(argv[i]).lastIndexOf('/') + 1);
        const Figures b = figuresOf(back);
        const Figures f = figuresOf(forwards);
        std::printf("%-32s %-34s %8.1f %8.1f\n", name.constData(), "back, 30 in a row (ms)",
                    b.median, b.worst);
        std::printf("%-32s %-34s %8.1f %8.1f\n", name.constData(), "forward, 30 in a row (ms)",
                    f.median, f.worst);
    }
    return 0;
}
