// What the seek bar's previews cost playback. Each clip plays in the real
// MediaEngine and VideoWindow (580x391, the designed area), with the preview
// widget over it showing each answer, as a child process measured with
// wait4(), in three ways, interleaved round by round:
//
//   none    no preview asked for;
//   rest    the pointer comes to rest on the bar once, 1 s in, and stays:
//           one picture, then the widget stays over the playing video;
//   sweep   the pointer moves along the bar from 1 s in, resting at a new
//           place every 250 ms: a new picture each time.
//
// It prints CPU seconds, peak RSS, frames rendered and dropped by the sink,
// frames shown late (after more than one and a half frame times) and the
// jitter of the frames shown against their timestamps, the time from the
// first request to its picture (the preview's pipeline opening) and from
// each later request to its picture, with the ratios of rest and sweep to
// none. Prints figures, never fails. Run it through bench/previews.
//
//   preview_bench [--runs N] CLIP...      the comparison (medians of N rounds)
//   preview_bench --play MODE CLIP        one playback (a child)

#include "ChildRun.h"

#include "controls/SeekBarPreview.h"
#include "media/engine/MediaEngine.h"
#include "media/output/VideoWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

using bench::ChildResult;
using bench::ChildSpec;
using bench::median;
using namido::SeekBarPreview;
using namido::media::MediaEngine;
using namido::media::VideoWindow;

constexpr int kAreaWidth = 580;
constexpr int kAreaHeight = 391;
constexpr int kFirstRequestMs = 1000;
constexpr int kSweepIntervalMs = 250;
// An answer sooner than this came from the cache (the next turn of the event loop).
constexpr double kFromCacheMs = 2;
const char* const kModes[] = {"none", "rest", "sweep"};

// --- the child: one playback --------------------------------------------------

// Notes the wall time and the timestamp of each new frame as it is painted.
class TimedVideoWindow : public VideoWindow {
public:
    TimedVideoWindow() { clock.start(); }
    std::vector<std::pair<double, double>> shown; // (wall s, stream s)
    QElapsedTimer clock;

protected:
    void paintEvent(QPaintEvent* event) override {
        VideoWindow::paintEvent(event);
        const qint64 stamp = frameTimestamp();
        if (!hasFrame() || stamp < 0 || (!shown.empty() && shown.back().second == stamp / 1e7))
            return;
        shown.emplace_back(clock.nsecsElapsed() / 1e9, stamp / 1e7);
    }
};

// CPU seconds of this process's threads that run below the main thread's
// priority: the preview's worker and streaming threads, those still there.
double previewThreadsCpu() {
    errno = 0;
    const int mainNice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::getpid()));
    double seconds = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(tid + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromLatin1(stat.readAll());
        // After the name in brackets: state is field 3, utime 14, stime 15, nice 19.
        const QStringList fields = text.mid(text.lastIndexOf(QLatin1Char(')')) + 2).split(' ');
        if (fields.size() > 16 && fields[16].toInt() > mainNice)
            seconds += (fields[11].toLongLong() + fields[12].toLongLong()) /
                       double(::sysconf(_SC_CLK_TCK));
    }
    return seconds;
}

struct Timing {
    int late = 0;
    double jitterMs = 0;
};

// Late: shown more than one and a half frame times after the one before.
// Jitter: the spread of the wall-clock steps against the timestamps' steps.
// From the third frame on: the first waits for the start of playback.
Timing timingOf(const std::vector<std::pair<double, double>>& shown) {
    Timing timing;
    std::vector<double> errors;
    for (size_t i = 2; i < shown.size(); ++i) {
        const double wall = shown[i].first - shown[i - 1].first;
        const double stream = shown[i].second - shown[i - 1].second;
        if (stream <= 0)
            continue;
        timing.late += wall > 1.5 * stream;
        errors.push_back(wall - stream);
    }
    if (errors.empty())
        return timing;
    double sum = 0;
    for (double e : errors)
        sum += e * e;
    timing.jitterMs = std::sqrt(sum / errors.size()) * 1000;
    return timing;
}

int playOnce(int argc, char** argv, const std::string& mode, const QString& clip) {
    QApplication app(argc, argv);
    MediaEngine engine;
    TimedVideoWindow window;
    window.resize(kAreaWidth, kAreaHeight);
    auto* preview = new SeekBarPreview(&window);
    // Text is drawn once before any mode plays: the first text of the process
    // loads fonts, which the program's window has done long before.
    QImage blank(160, 90, QImage::Format_RGB32);
    blank.fill(Qt::black);
    preview->showAt(blank, QStringLiteral("0:00:00"), QPoint(kAreaWidth / 2, kAreaHeight - 4));
    preview->grab();
    preview->hide();
    window.show();
    engine.setVideoWindow(&window);

    QElapsedTimer asked;
    std::vector<double> latencies; // of the answers decoded, not taken from the cache
    int answered = 0;
    int requests = 0;
    // Along the bar, a new place each time, never one already asked for.
    const auto request = [&] {
        const qint64 length = engine.duration();
        ++requests;
        asked.start();
        engine.requestPreview(length * ((requests * 37) % 100) / 100);
    };
    QObject::connect(&engine, &MediaEngine::previewReady, &app,
                     [&](qint64 time, const QImage& picture) {
                         ++answered;
                         const double ms = asked.nsecsElapsed() / 1e6;
                         if (ms >= kFromCacheMs)
                             latencies.push_back(ms);
                         if (!picture.isNull())
                             preview->showAt(picture, QString::number(time / 10'000'000),
                                             QPoint(kAreaWidth / 2, kAreaHeight - 4));
                     });
    QTimer sweep;
    sweep.setInterval(kSweepIntervalMs);
    QObject::connect(&sweep, &QTimer::timeout, &app, request);
    QObject::connect(&engine, &MediaEngine::graphComplete, &app, &QApplication::quit);
    QObject::connect(&engine, &MediaEngine::playbackError, &app, [&](const QString& text) {
        std::fprintf(stderr, "playback error: %s\n", qPrintable(text));
        app.exit(1);
    });
    QTimer::singleShot(0, &app, [&] {
        try {
            engine.setActive(true);
            engine.renderFile(clip);
            engine.run();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s\n", error.what());
            app.exit(1);
        }
        QTimer::singleShot(kFirstRequestMs, &app, [&] {
            if (mode == "none")
                return;
            request();
            if (mode == "sweep")
                sweep.start();
        });
    });
    const int status = app.exec();
    const MediaEngine::VideoStatistics stats = engine.videoStatistics();
    const Timing timing = timingOf(window.shown);
    std::printf("preview_cpu_ms %lld\n", static_cast<long long>(previewThreadsCpu() * 1000));
    std::printf("rendered %llu\ndropped %llu\nlate %d\njitter_us %lld\n",
                static_cast<unsigned long long>(stats.rendered),
                static_cast<unsigned long long>(stats.dropped), timing.late,
                static_cast<long long>(timing.jitterMs * 1000));
    if (!latencies.empty()) {
        std::printf("first_us %lld\n", static_cast<long long>(latencies.front() * 1000));
        const std::vector<double> later(latencies.begin() + 1, latencies.end());
        std::printf("later_us %lld\ndecoded %zu\nanswered %d\nasked %d\n",
                    static_cast<long long>(median(later) * 1000), latencies.size(), answered,
                    requests);
    }
    return status;
}

// --- the parent: the comparison ------------------------------------------------

struct Round {
    double cpu = 0;
    double rss = 0;
    double dropped = 0;
    double late = 0;
    double jitterMs = 0;
    double previewCpu = 0;
    double firstMs = -1;
    double laterMs = -1;
    double decoded = 0;
    double answered = 0;
    double asked = 0;
};

Round roundOf(const ChildResult& r) {
    const auto value = [&](const char* key) { return double(bench::valueAfter(r.output, key)); };
    Round round;
    round.cpu = r.cpuSeconds;
    round.rss = r.peakRssMb;
    round.dropped = value("dropped");
    round.late = value("late");
    round.jitterMs = value("jitter_us") / 1000;
    round.previewCpu = value("preview_cpu_ms") / 1000;
    if (value("first_us") >= 0) {
        round.firstMs = value("first_us") / 1000;
        round.laterMs = value("later_us") / 1000;
        round.decoded = value("decoded");
        round.answered = value("answered");
        round.asked = value("asked");
    }
    return round;
}

double medianOf(const std::vector<Round>& rounds, double Round::*field) {
    std::vector<double> values;
    for (const Round& r : rounds)
        values.push_back(r.*field);
    return median(values);
}

void compareOn(const std::string& self, const std::string& clip, int runs) {
    std::map<std::string, std::vector<Round>> rounds;
    std::map<std::string, std::vector<int>> runOf; // the round of each entry
    std::set<int> failedRounds;
    for (int run = 1; run <= runs; ++run) {
        for (const char* mode : kModes) {
            ChildSpec spec;
            spec.command = {self, "--play", mode, clip};
            const ChildResult r = bench::runChild(spec);
            if (!r.ok) {
                std::fprintf(stderr, "run %d %s failed:\n%s\n", run, mode, r.output.c_str());
                failedRounds.insert(run);
                continue;
            }
            const Round round = roundOf(r);
            std::fprintf(stderr,
                         "run %d %-5s cpu %6.2f s (preview %.2f s)  rss %6.1f MB  dropped %.0f  "
                         "late %.0f  "
                         "jitter %.2f ms  first %.0f ms  later %.0f ms (%.0f decoded, %.0f "
                         "answered of %.0f)\n",
                         run, mode, round.cpu, round.previewCpu, round.rss, round.dropped,
                         round.late, round.jitterMs, round.firstMs, round.laterMs, round.decoded,
                         round.answered, round.asked);
            rounds[mode].push_back(round);
            runOf[mode].push_back(run);
        }
    }
    std::printf("\n%s, medians of %d rounds\n\n",
                QFileInfo(QString::fromStdString(clip)).fileName().toStdString().c_str(), runs);
    std::printf("%-6s %7s %13s %8s %8s %6s %10s %14s %14s\n", "", "CPU s", "preview CPU s",
                "peak MB", "dropped", "late", "jitter ms", "first preview", "later previews");
    for (const char* mode : kModes) {
        const std::vector<Round>& r = rounds[mode];
        if (r.empty())
            continue;
        std::printf("%-6s %7.2f %13.2f %8.1f %8.0f %6.0f %10.2f %11.0f ms %11.0f ms\n", mode,
                    medianOf(r, &Round::cpu), medianOf(r, &Round::previewCpu),
                    medianOf(r, &Round::rss), medianOf(r, &Round::dropped),
                    medianOf(r, &Round::late), medianOf(r, &Round::jitterMs),
                    medianOf(r, &Round::firstMs), medianOf(r, &Round::laterMs));
    }
    // Each round's rest and sweep against the none of the same round: a
    // busy moment of the machine touches the three alike.
    const std::vector<Round>& none = rounds["none"];
    for (const char* mode : {"rest", "sweep"}) {
        const std::vector<Round>& r = rounds[mode];
        std::vector<double> cpu;
        std::vector<double> rss;
        for (size_t i = 0; i < r.size(); ++i) {
            const auto same = std::find(runOf["none"].begin(), runOf["none"].end(), runOf[mode][i]);
            if (same == runOf["none"].end() || failedRounds.count(runOf[mode][i]))
                continue;
            const Round& reference = none[same - runOf["none"].begin()];
            cpu.push_back(r[i].cpu / reference.cpu);
            rss.push_back(r[i].rss / reference.rss);
        }
        if (cpu.empty())
            continue;
        std::printf("%s / none, median of the rounds' ratios: CPU %.3f, peak RSS %.3f; frames "
                    "dropped %.0f / %.0f, late %.0f / %.0f (goal while the pointer rests: CPU "
                    "and frame timing within 5 %%)\n",
                    mode, median(cpu), median(rss), medianOf(r, &Round::dropped),
                    medianOf(none, &Round::dropped), medianOf(r, &Round::late),
                    medianOf(none, &Round::late));
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--play")
        return playOnce(argc, argv, argv[2], QString::fromLocal8Bit(argv[3]));
    int runs = 3;
    int i = 1;
    if (argc > 2 && std::string(argv[1]) == "--runs") {
        runs = std::max(1, std::atoi(argv[2]));
        i = 3;
    }
    if (i >= argc) {
        std::fprintf(stderr, "usage: %s [--runs N] CLIP...\n", argv[0]);
        return 2;
    }
    const std::string self =
        QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath().toStdString();
    for (; i < argc; ++i)
        compareOn(self, QFileInfo(QString::fromLocal8Bit(argv[i])).absoluteFilePath().toStdString(),
                  runs);
    return 0;
}
