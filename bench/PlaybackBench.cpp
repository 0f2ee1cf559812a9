// Plays a clip in the real VideoWindow and engine and compares the cost with
// gst-play-1.0 (ximagesink), mpv (--vo=x11) and decoding alone, each run as a
// child process measured with wait4(): CPU seconds (user + system), peak RSS
// and the time from start to the first frame shown. Prints figures, never
// fails on a slow machine. Run it through bench/playback, which provides the
// X server.
//
//   playback_bench [--runs N] CLIP     the comparison (medians of N runs)
//   playback_bench --play CLIP         one playback in this program (a child)

#include "media/MediaEngine.h"
#include "media/VideoWindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace {

using namido::media::MediaEngine;
using namido::media::VideoWindow;

// The designed size of the video area.
constexpr int kAreaWidth = 580;
constexpr int kAreaHeight = 391;

qint64 monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// --- the child: one playback in the program's own video area -------------

class TimedVideoWindow : public VideoWindow {
public:
    qint64 firstFramePainted = 0; // CLOCK_MONOTONIC ns
    quint64 framePaints = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        VideoWindow::paintEvent(event);
        if (!hasFrame())
            return;
        ++framePaints;
        if (firstFramePainted == 0)
            firstFramePainted = monotonicNs();
    }
};

// In the order of the program: the engine is made with the main window, the
// file is opened once the window shows.
int playOnce(int argc, char** argv, const QString& clip) {
    const qint64 mainStarted = monotonicNs();
    QApplication app(argc, argv);
    MediaEngine engine;
    TimedVideoWindow window;
    window.resize(kAreaWidth, kAreaHeight);
    window.show();
    engine.setVideoWindow(&window);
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
    });
    const int status = app.exec();
    const MediaEngine::VideoStatistics stats = engine.videoStatistics();
    std::printf("main-start %lld\n", static_cast<long long>(mainStarted));
    std::printf("first-frame %lld\nrendered %llu\ndropped %llu\nshown %llu\npainted %llu\n",
                static_cast<long long>(window.firstFramePainted),
                static_cast<unsigned long long>(stats.rendered),
                static_cast<unsigned long long>(stats.dropped),
                static_cast<unsigned long long>(window.framesShown()),
                static_cast<unsigned long long>(window.framePaints));
    return status;
}

// --- the parent: measuring child processes -----------------------------------

struct Measure {
    bool ok = false;
    double cpuSeconds = 0;
    double peakRssMb = 0;
    double wallSeconds = 0;
    std::optional<double> firstFrameSeconds;  // from the start of the process
    std::optional<double> firstFrameFromMain; // from the start of main()
    std::string output;                       // stdout and stderr of the child
};

// Runs a command, capturing its output, and measures it.
Measure runMeasured(const std::vector<std::string>& command) {
    Measure m;
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return m;
    const qint64 start = monotonicNs();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        dup2(pipeFds[1], STDERR_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        std::vector<char*> args;
        for (const std::string& arg : command)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(pipeFds[1]);
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        m.output.append(buffer, size_t(n));
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    m.wallSeconds = (monotonicNs() - start) / 1e9;
    m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    m.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                   usage.ru_stime.tv_usec / 1e6;
    m.peakRssMb = usage.ru_maxrss / 1024.0;
    // The program reports the monotonic time of its first frame.
    if (const auto at = m.output.find("first-frame "); at != std::string::npos) {
        const long long painted = std::stoll(m.output.substr(at + 12));
        const auto main = m.output.find("main-start ");
        if (painted > 0)
            m.firstFrameSeconds = (painted - start) / 1e9;
        if (painted > 0 && main != std::string::npos)
            m.firstFrameFromMain = (painted - std::stoll(m.output.substr(main + 11))) / 1e9;
    }
    // mpv logs the time of its first frame since its own start.
    if (const auto at = m.output.find("] [cplayer] first video frame"); at != std::string::npos) {
        const auto open = m.output.rfind('[', at - 1);
        m.firstFrameFromMain = std::stod(m.output.substr(open + 1, at - open - 1));
    }
    return m;
}

long long valueAfter(const std::string& text, const std::string& key) {
    const auto at = text.find(key + " ");
    return at == std::string::npos ? -1 : std::stoll(text.substr(at + key.size() + 1));
}

struct Contender {
    std::string name;
    std::vector<std::string> command;
    std::vector<Measure> runs;
};

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::optional<double> medianOf(const Contender& c, double Measure::*field) {
    std::vector<double> values;
    for (const Measure& m : c.runs)
        if (m.ok)
            values.push_back(m.*field);
    if (values.empty())
        return std::nullopt;
    return median(values);
}

std::optional<double> medianOf(const Contender& c, std::optional<double> Measure::*field) {
    std::vector<double> values;
    for (const Measure& m : c.runs)
        if (m.ok && m.*field)
            values.push_back(*(m.*field));
    if (values.empty())
        return std::nullopt;
    return median(values);
}

bool installed(const char* program) {
    return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty();
}

std::string ratio(std::optional<double> value, std::optional<double> reference) {
    if (!value || !reference || *reference <= 0)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", *value / *reference);
    return text;
}

std::string figure(std::optional<double> value, const char* format) {
    if (!value)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, format, *value);
    return text;
}

int compare(const char* self, const std::string& clip, int runs) {
    const std::string area = std::to_string(kAreaWidth) + "x" + std::to_string(kAreaHeight);
    std::vector<Contender> contenders;
    contenders.push_back({"namido3 (appsink)", {self, "--play", clip}, {}});
    if (installed("gst-play-1.0"))
        contenders.push_back(
            {"gst-play-1.0 ximagesink",
             {"gst-play-1.0", "--no-interactive", "-q",
              "--videosink=videoscale ! video/x-raw,width=[1," + std::to_string(kAreaWidth) +
                  "],height=[1," + std::to_string(kAreaHeight) +
                  "],pixel-aspect-ratio=1/1 ! ximagesink",
              clip},
             {}});
    if (installed("mpv"))
        contenders.push_back({"mpv --vo=x11 --ao=null",
                              {"mpv", "--no-config", "--vo=x11", "--ao=null", "--geometry=" + area,
                               "--msg-level=all=no,cplayer=debug", "--msg-time", clip},
                              {}});
    contenders.push_back({"decode only (gst-launch)",
                          {"gst-launch-1.0", "-q", "filesrc", "location=" + clip, "!", "decodebin",
                           "!", "fakesink", "sync=false"},
                          {}});

    // Interleaved, so that a busy moment of the machine touches all alike.
    for (int run = 1; run <= runs; ++run) {
        for (Contender& c : contenders) {
            Measure m = runMeasured(c.command);
            std::fprintf(stderr,
                         "run %d %-26s %s cpu %6.2f s  rss %6.1f MB  wall %5.2f s  first frame "
                         "%s from start, %s from main\n",
                         run, c.name.c_str(), m.ok ? "ok  " : "FAIL", m.cpuSeconds, m.peakRssMb,
                         m.wallSeconds, figure(m.firstFrameSeconds, "%.3f s").c_str(),
                         figure(m.firstFrameFromMain, "%.3f s").c_str());
            if (!m.ok)
                std::fprintf(stderr, "%s\n", m.output.c_str());
            if (c.name.rfind("namido3", 0) == 0)
                std::fprintf(stderr,
                             "    frames rendered %lld, dropped %lld, shown %lld, painted %lld\n",
                             valueAfter(m.output, "rendered"), valueAfter(m.output, "dropped"),
                             valueAfter(m.output, "shown"), valueAfter(m.output, "painted"));
            c.runs.push_back(std::move(m));
        }
    }

    const Contender& ours = contenders.front();
    const Contender* gstPlay = nullptr;
    const Contender* mpv = nullptr;
    for (const Contender& c : contenders) {
        if (c.name.rfind("gst-play", 0) == 0)
            gstPlay = &c;
        if (c.name.rfind("mpv", 0) == 0)
            mpv = &c;
    }
    const Contender& decode = contenders.back();
    std::optional<double> cheapest;
    for (const Contender* c : {gstPlay, mpv}) {
        if (!c)
            continue;
        const auto cpu = medianOf(*c, &Measure::cpuSeconds);
        if (cpu && (!cheapest || *cpu < *cheapest))
            cheapest = cpu;
    }

    std::printf("\n%s, shown in %s, medians of %d runs\n\n",
                QFileInfo(QString::fromStdString(clip)).fileName().toStdString().c_str(),
                area.c_str(), runs);
    std::printf("%-26s %8s %9s %22s\n", "", "CPU s", "peak MB", "first frame from");
    std::printf("%-26s %8s %9s %11s %10s\n", "", "", "", "start", "main");
    for (const Contender& c : contenders)
        std::printf("%-26s %8s %9s %11s %10s\n", c.name.c_str(),
                    figure(medianOf(c, &Measure::cpuSeconds), "%.2f").c_str(),
                    figure(medianOf(c, &Measure::peakRssMb), "%.1f").c_str(),
                    figure(medianOf(c, &Measure::firstFrameSeconds), "%.3f").c_str(),
                    figure(medianOf(c, &Measure::firstFrameFromMain), "%.3f").c_str());
    const auto ourCpu = medianOf(ours, &Measure::cpuSeconds);
    std::printf("\nnamido3 CPU / cheaper of mpv and gst-play : %s (target <= 0.90)\n",
                ratio(ourCpu, cheapest).c_str());
    std::printf("namido3 CPU / decode only                 : %s (target <= 1.30)\n",
                ratio(ourCpu, medianOf(decode, &Measure::cpuSeconds)).c_str());
    if (mpv) {
        std::printf("namido3 peak RSS / mpv                    : %s (target <= 1.00)\n",
                    ratio(medianOf(ours, &Measure::peakRssMb), medianOf(*mpv, &Measure::peakRssMb))
                        .c_str());
        std::printf("namido3 first frame / mpv (from main)     : %s (target <= 1.00)\n",
                    ratio(medianOf(ours, &Measure::firstFrameFromMain),
                          medianOf(*mpv, &Measure::firstFrameFromMain))
                        .c_str());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--play")
        return playOnce(argc, argv, QString::fromLocal8Bit(argv[2]));
    int runs = 3;
    int first = 1;
    if (argc >= 3 && std::string(argv[1]) == "--runs") {
        runs = std::max(1, std::atoi(argv[2]));
        first = 3;
    }
    if (argc != first + 1) {
        std::fprintf(stderr, "usage: %s [--runs N] CLIP\n", argv[0]);
        return 2;
    }
    const std::string clip = QFileInfo(QString::fromLocal8Bit(argv[first]))
                                 .absoluteFilePath()
                                 .toLocal8Bit()
                                 .toStdString();
    return compare(argv[0], clip, runs);
}
