// The seam of a part played over and over (A-B repeat): for each clip and
// rate, the gaps in running time between the last picture (and sound) of one
// turn and the first of the next, as they reach the sinks (a tracing hook,
// tests/media/SinkTimeline.h). Usage:
//   repeat_seam_bench [TURNS] CLIP...     (a part from 1.0 s to 2.2 s of each)
// Prints per clip and rate: the turns seen, the largest and the mean gap.
#include "SinkTimeline.h"
#include "media/engine/MediaEngine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace namido;
using test::SinkTimeline;

namespace {

constexpr qint64 kFrom = 10'000'000;
constexpr qint64 kTo = 22'000'000;

void PrintGaps(const char* what, const QList<SinkTimeline::Turn>& turns) {
    qint64 largest = 0;
    double sum = 0;
    for (const SinkTimeline::Turn& turn : turns) {
        largest = std::max(largest, std::abs(turn.gap));
        sum += double(std::abs(turn.gap));
    }
    std::printf("  %s: %lld turns, largest gap %.2f ms, mean %.2f ms\n", what,
                static_cast<long long>(turns.size()), double(largest) / 1e6,
                turns.isEmpty() ? 0.0 : sum / double(turns.size()) / 1e6);
}

void Measure(const QString& clip, double rate, int turns) {
    media::MediaEngine engine;
    engine.setVideoWindow(nullptr);
    engine.setActive(true);
    engine.renderFile(clip);
    engine.setRate(rate);
    engine.run();
    engine.setRepeat(kFrom, kTo);
    SinkTimeline& timeline = SinkTimeline::instance();
    QTest::qWait(300); // the jump to the part's start is no turn
    timeline.clear();
    QElapsedTimer bound;
    bound.start();
    while (bound.elapsed() < 60'000 && (timeline.turns(SinkTimeline::Kind::Video).size() < turns ||
                                        timeline.turns(SinkTimeline::Kind::Audio).size() < turns))
        QTest::qWait(50);
    std::printf("%s at rate %.1f\n", qPrintable(clip), rate);
    PrintGaps("pictures", timeline.turns(SinkTimeline::Kind::Video));
    PrintGaps("sound", timeline.turns(SinkTimeline::Kind::Audio));
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int first = 1;
    int turns = 5;
    if (argc > 1 && std::atoi(argv[1]) > 0) {
        turns = std::atoi(argv[1]);
        first = 2;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: repeat_seam_bench [TURNS] CLIP...\n");
        return 2;
    }
    for (int i = first; i < argc; ++i) {
        for (const double rate : {1.0, 2.0})
            Measure(QString::fromLocal8Bit(argv[i]), rate, turns);
    }
    return 0;
}
