// Plays clips with the real program and with other players, each as a child
// process measured with wait4(): CPU seconds (user + system) for the whole
// clip, peak RSS, and the time from the start of the process to the clip's
// first picture on the X screen. The runs are interleaved, so that a busy
// moment of the machine touches every player alike, and each player is
// judged by its ratio to the others of the same run. Prints figures, never
// fails on a slow machine. Run it through bench/playback, which provides the
// X server, the clips and the players.
//
//   playback_bench [--runs N] [--before PROGRAM] [--only NAME,...] [--cores LIST] [--seeks]
//                  PROGRAM CLIP...              the comparison (medians of N runs)
//   playback_bench --play CLIP                  one playback in the engine alone (a child)
//   playback_bench --seek|--gst-seek|--mpv-seek CLIP
//                                               seeks in the engine, playbin, mpv (a child)

#include "ChildRun.h"
#include "SeekBench.h"

#include "media/engine/MediaEngine.h"
#include "media/output/VideoWindow.h"

#include <gst/pbutils/pbutils.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using bench::ChildResult;
using bench::ChildSpec;
using bench::median;
using namido::media::MediaEngine;
using namido::media::VideoWindow;

// The designed size of the video area.
constexpr int kAreaWidth = 580;
constexpr int kAreaHeight = 391;
// The program with a text subtitle file beside the clip.
const char* const kWithSubtitles = "namido3 + subtitles";
const char* const kEngineOnly = "namido3 engine only";
const char* const kFloor = "decode floor";
// The program does not end at the end of a clip: it is ended this long after
// the clip's length has passed from its first picture.
constexpr double kProgramTail = 1.0;

// --- the child: one playback in the engine alone ---------------------------

class CountingVideoWindow : public VideoWindow {
public:
    quint64 framePaints = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        VideoWindow::paintEvent(event);
        if (hasFrame())
            ++framePaints;
    }
};

// The engine and the video area of the program without the rest of its
// window: tells the frames the sink rendered and dropped.
int playOnce(int argc, char** argv, const QString& clip) {
    QApplication app(argc, argv);
    MediaEngine engine;
    CountingVideoWindow window;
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
            QElapsedTimer render;
            render.start();
            engine.setActive(true);
            engine.renderFile(clip);
            // The time to the first picture in the engine alone.
            std::printf("render %lld ms\n", static_cast<long long>(render.elapsed()));
            std::fflush(stdout);
            engine.run();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s\n", error.what());
            app.exit(1);
        }
    });
    const int status = app.exec();
    const MediaEngine::VideoStatistics stats = engine.videoStatistics();
    std::printf("rendered %llu\ndropped %llu\nshown %llu\npainted %llu\n",
                static_cast<unsigned long long>(stats.rendered),
                static_cast<unsigned long long>(stats.dropped),
                static_cast<unsigned long long>(window.framesShown()),
                static_cast<unsigned long long>(window.framePaints));
    return status;
}

// --- the parent: the comparison ----------------------------------------------

struct Clip {
    std::string path;
    int width = 0;
    int height = 0;
    double seconds = 0;
    double framesPerSecond = 0;
    // The frames of the video stream (the container's length may run a
    // little past the last frame's, with the sound).
    long long frames() const { return (long long)std::floor(seconds * framesPerSecond + 0.01); }
};

std::optional<Clip> describe(const std::string& path) {
    GstDiscoverer* discoverer = gst_discoverer_new(30 * GST_SECOND, nullptr);
    if (!discoverer)
        return std::nullopt;
    const std::string uri = "file://" + path;
    GstDiscovererInfo* info = gst_discoverer_discover_uri(discoverer, uri.c_str(), nullptr);
    std::optional<Clip> clip;
    if (info) {
        GList* videos = gst_discoverer_info_get_video_streams(info);
        if (videos) {
            auto* video = GST_DISCOVERER_VIDEO_INFO(videos->data);
            const double rate = double(gst_discoverer_video_info_get_framerate_num(video)) /
                                std::max(1u, gst_discoverer_video_info_get_framerate_denom(video));
            clip = Clip{path, int(gst_discoverer_video_info_get_width(video)),
                        int(gst_discoverer_video_info_get_height(video)),
                        gst_discoverer_info_get_duration(info) / 1e9, rate};
        }
        gst_discoverer_stream_info_list_free(videos);
        gst_object_unref(info);
    }
    gst_object_unref(discoverer);
    return clip;
}

struct Contender {
    std::string name;
    bool isPeer = false;        // one of the players the program is measured against
    bool everyRun = true;       // false: the first run only
    bool reportsFrames = false; // prints "rendered N" and "dropped N"
    std::function<ChildSpec(const Clip&)> spec;
};

bool installed(const char* program) {
    return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty();
}

std::string areaCaps() {
    return "video/x-raw,width=[1," + std::to_string(kAreaWidth) + "],height=[1," +
           std::to_string(kAreaHeight) + "],pixel-aspect-ratio=1/1";
}

// VLC sizes its X11 window from the video: the zoom that fits the clip into
// the area gives the same picture size as the others.
std::string vlcZoom(const Clip& clip) {
    const double zoom =
        std::min(double(kAreaWidth) / clip.width, double(kAreaHeight) / clip.height);
    char text[32];
    std::snprintf(text, sizeof text, "--zoom=%.4f", zoom);
    return text;
}

ChildSpec runs(std::vector<std::string> command) {
    ChildSpec spec;
    spec.command = std::move(command);
    return spec;
}

// A player whose first picture is looked for on the screen.
ChildSpec shows(std::vector<std::string> command) {
    ChildSpec spec = runs(std::move(command));
    spec.watchScreen = true;
    return spec;
}

// The program as a user starts it: a copy in a folder of its own (its
// settings file is made there, fresh for each clip), the clip on its command
// line.
Contender programContender(const std::string& name, const std::string& program,
                           const std::string& dataHome) {
    return {name, false, true, false, [program, dataHome](const Clip& clip) {
                ChildSpec spec = shows({program, clip.path});
                spec.environment = {"XDG_DATA_HOME=" + dataHome};
                spec.endAfterPictureSeconds = clip.seconds + kProgramTail;
                return spec;
            }};
}

// A cue of two lines every 2 s, 1.5 s long, over the whole clip.
QByteArray subtitleCues(double seconds) {
    const auto time = [](int ms) {
        char text[16];
        std::snprintf(text, sizeof text, "00:%02d:%02d,%03d", ms / 60000, ms / 1000 % 60,
                      ms % 1000);
        return QByteArray(text);
    };
    QByteArray cues;
    for (int i = 0; i * 2 < seconds; ++i)
        cues += QByteArray::number(i + 1) + "\n" + time(i * 2000) + " --> " +
                time(i * 2000 + 1500) + "\nThe subtitle of the bench, cue " +
                QByteArray::number(i + 1) + "\n字幕のテスト、二行目\n\n";
    return cues;
}

// The clip under another name in a folder of its own, with a SubRip file of
// that name beside it: the program shows it without being asked.
std::string withSubtitleFile(const Clip& clip, const QString& folder) {
    const QFileInfo original(QString::fromStdString(clip.path));
    const QString base = QStringLiteral("subtitled-") + original.completeBaseName();
    const QString medium = QDir(folder).filePath(base + QLatin1Char('.') + original.suffix());
    if (!QFileInfo::exists(medium)) {
        QFile::link(original.absoluteFilePath(), medium);
        QFile cues(QDir(folder).filePath(base + QStringLiteral(".srt")));
        if (cues.open(QIODevice::WriteOnly))
            cues.write(subtitleCues(clip.seconds));
    }
    return medium.toStdString();
}

// mpv tells the frames it dropped (its video output's and its decoder's) as
// the program's sink does, when the clip ends.
std::string mpvFrameScript(const QString& folder) {
    const QString path = QDir(folder).filePath(QStringLiteral("frames.lua"));
    QFile script(path);
    if (script.open(QIODevice::WriteOnly))
        script.write("mp.register_event('end-file', function()\n"
                     "  local vo = mp.get_property_number('frame-drop-count', 0)\n"
                     "  local dec = mp.get_property_number('decoder-frame-drop-count', 0)\n"
                     "  io.stdout:write(string.format('rendered -1\\ndropped %d\\n', vo + dec))\n"
                     "  io.stdout:flush()\n"
                     "end)\n");
    return path.toStdString();
}

std::vector<Contender> contenders(const std::string& self, const std::string& program,
                                  const std::string& before, const std::string& dataHome,
                                  const QString& folder) {
    std::vector<Contender> list;
    list.push_back(programContender("namido3", program, dataHome));
    // The same with a text subtitle file beside the clip.
    Contender subtitled = programContender(kWithSubtitles, program, dataHome);
    subtitled.spec = [spec = subtitled.spec, folder](const Clip& clip) {
        Clip renamed = clip;
        renamed.path = withSubtitleFile(clip, folder);
        return spec(renamed);
    };
    list.push_back(std::move(subtitled));
    // Another build of the program (the one before a change), in the same
    // interleaved runs.
    if (!before.empty())
        list.push_back(programContender("namido3 before", before, dataHome));
    list.push_back({kEngineOnly, false, true, true, [self](const Clip& clip) {
                        return runs({self, "--play", clip.path});
                    }});
    if (installed("gst-play-1.0"))
        list.push_back(
            {"gst-play-1.0", true, true, false, [](const Clip& clip) {
                 const std::string sink =
                     "--videosink=videoscale ! " + areaCaps() + " ! ximagesink";
                 return shows({"gst-play-1.0", "--no-interactive", "-q", sink, clip.path});
             }});
    if (installed("mpv"))
        list.push_back(
            {"mpv", true, true, true, [script = mpvFrameScript(folder)](const Clip& clip) {
                 const std::string geometry =
                     "--geometry=" + std::to_string(kAreaWidth) + "x" + std::to_string(kAreaHeight);
                 return shows({"mpv", "--no-config", "--really-quiet", "--vo=x11", "--ao=null",
                               "--script=" + script, geometry, clip.path});
             }});
    if (installed("cvlc"))
        list.push_back({"vlc", true, true, false, [](const Clip& clip) {
                            ChildSpec spec =
                                shows({"cvlc", "--quiet", "--play-and-exit",
                                       "--no-video-title-show", "--vout=xcb_x11", "--aout=dummy",
                                       "--no-autoscale", vlcZoom(clip), clip.path});
                            spec.asNobody = true;
                            return spec;
                        }});
    // Both streams decoded in real time and thrown away: what any player pays.
    list.push_back({kFloor, false, true, false, [](const Clip& clip) {
                        return runs({"gst-launch-1.0", "-q", "filesrc", "location=" + clip.path,
                                     "!", "decodebin", "name=d", "d.", "!", "queue", "!",
                                     "fakesink", "sync=true", "d.", "!", "queue", "!", "fakesink",
                                     "sync=true"});
                    }});
    return list;
}

struct Figures {
    std::optional<double> cpu;
    std::optional<double> rss;
    std::optional<double> firstPicture;
};

Figures mediansOf(const std::vector<ChildResult>& runs) {
    std::vector<double> cpu;
    std::vector<double> rss;
    std::vector<double> first;
    for (const ChildResult& r : runs) {
        if (!r.ok)
            continue;
        cpu.push_back(r.cpuSeconds);
        rss.push_back(r.peakRssMb);
        if (r.firstPictureSeconds)
            first.push_back(*r.firstPictureSeconds);
    }
    Figures f;
    if (!cpu.empty()) {
        f.cpu = median(cpu);
        f.rss = median(rss);
    }
    if (!first.empty())
        f.firstPicture = median(first);
    return f;
}

std::string figure(std::optional<double> value, const char* format) {
    if (!value)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, format, *value);
    return text;
}

std::optional<double> ratio(std::optional<double> value, std::optional<double> reference) {
    if (!value || !reference || *reference <= 0)
        return std::nullopt;
    return *value / *reference;
}

// The frames of the clip a player did not show: those its sink dropped and
// those dropped before it (by the decoder, for lateness); mpv tells its own
// count of both.
long long framesLost(const ChildResult& r, const Clip& clip) {
    const long long rendered = bench::valueAfter(r.output, "rendered");
    const long long dropped = bench::valueAfter(r.output, "dropped");
    if (rendered < 0)
        return dropped;
    return std::max(dropped, clip.frames() - rendered);
}

long long mostDropped(const std::vector<ChildResult>& runs, const Clip& clip) {
    long long most = -1;
    for (const ChildResult& r : runs)
        most = std::max(most, framesLost(r, clip));
    return most;
}

void printRun(int run, const Contender& c, const ChildResult& r, const Clip& clip) {
    std::fprintf(stderr,
                 "run %d %-20s %s cpu %6.2f s  rss %6.1f MB  wall %5.2f s  first picture %s\n", run,
                 c.name.c_str(), r.ok ? "ok  " : "FAIL", r.cpuSeconds, r.peakRssMb, r.wallSeconds,
                 figure(r.firstPictureSeconds, "%.3f s").c_str());
    if (!r.ok)
        std::fprintf(stderr, "%s\n", r.output.c_str());
    if (c.reportsFrames)
        std::fprintf(stderr,
                     "    frames of the clip %lld, rendered %lld, dropped %lld (lost %lld), shown "
                     "%lld, painted %lld\n",
                     clip.frames(), bench::valueAfter(r.output, "rendered"),
                     bench::valueAfter(r.output, "dropped"), framesLost(r, clip),
                     bench::valueAfter(r.output, "shown"), bench::valueAfter(r.output, "painted"));
}

// The program's ratios to the best peer of the same run, one per goal.
struct Verdict {
    std::string clip;
    std::optional<double> cpu;          // / the cheapest peer
    std::optional<double> subtitleCpu;  // with a text subtitle / without
    std::optional<double> firstPicture; // / the fastest peer
    std::optional<double> rss;          // / mpv
    long long dropped = -1;             // the engine's sink, the most of any run
    long long mpvDropped = -1;          // mpv's, the most of any run
};

// The best value among the peers (lowest), and its name.
std::pair<std::optional<double>, std::string> bestPeer(const std::vector<Contender>& list,
                                                       const std::vector<Figures>& figures,
                                                       std::optional<double> Figures::*field) {
    std::optional<double> best;
    std::string name;
    for (size_t i = 0; i < list.size(); ++i) {
        const std::optional<double> value = figures[i].*field;
        if (list[i].isPeer && value && (!best || *value < *best)) {
            best = value;
            name = list[i].name;
        }
    }
    return {best, name};
}

// The figures of one run of each contender (nullopt where it did not run).
Figures figuresOfRun(const ChildResult* r) {
    Figures f;
    if (r && r->ok) {
        f.cpu = r->cpuSeconds;
        f.rss = r->peakRssMb;
        f.firstPicture = r->firstPictureSeconds;
    }
    return f;
}

// The ratios of one round, so that a busy moment shows as one odd round.
void printRoundRatios(int run, const std::vector<Contender>& list,
                      const std::vector<const ChildResult*>& round) {
    std::vector<Figures> figures;
    for (const ChildResult* r : round)
        figures.push_back(figuresOfRun(r));
    const auto [cheapest, cheapestName] = bestPeer(list, figures, &Figures::cpu);
    const auto [fastest, fastestName] = bestPeer(list, figures, &Figures::firstPicture);
    std::fprintf(stderr, "round %d: namido3 CPU / %s %s, first picture / %s %s", run,
                 cheapestName.c_str(), figure(ratio(figures[0].cpu, cheapest), "%.2f").c_str(),
                 fastestName.c_str(),
                 figure(ratio(figures[0].firstPicture, fastest), "%.2f").c_str());
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].name == "namido3 before")
            std::fprintf(stderr, ", CPU / namido3 before %s",
                         figure(ratio(figures[0].cpu, figures[i].cpu), "%.3f").c_str());
        if (list[i].name == kFloor)
            std::fprintf(stderr, ", namido3 above the floor %s s",
                         figures[0].cpu && figures[i].cpu
                             ? figure(*figures[0].cpu - *figures[i].cpu, "%.2f").c_str()
                             : "-");
    }
    std::fprintf(stderr, "\n");
}

Verdict compareOn(const Clip& clip, const std::vector<Contender>& list, int runs,
                  const std::vector<int>& cores) {
    std::vector<std::vector<ChildResult>> results(list.size());
    for (int run = 1; run <= runs; ++run) {
        std::vector<const ChildResult*> round(list.size(), nullptr);
        for (size_t i = 0; i < list.size(); ++i) {
            if (!list[i].everyRun && run > 1)
                continue;
            ChildSpec spec = list[i].spec(clip);
            spec.cores = cores;
            ChildResult r = bench::runChild(spec);
            printRun(run, list[i], r, clip);
            results[i].push_back(std::move(r));
        }
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].everyRun || run == 1)
                round[i] = &results[i].back();
        printRoundRatios(run, list, round);
    }

    std::vector<Figures> figures;
    for (const auto& r : results)
        figures.push_back(mediansOf(r));
    std::printf("\n%s (%dx%d, %.1f s), shown in %dx%d, medians of %d runs\n\n",
                QFileInfo(QString::fromStdString(clip.path)).fileName().toStdString().c_str(),
                clip.width, clip.height, clip.seconds, kAreaWidth, kAreaHeight, runs);
    std::printf("%-20s %8s %9s %15s %8s\n", "", "CPU s", "peak MB", "first picture s", "dropped");
    for (size_t i = 0; i < list.size(); ++i)
        std::printf("%-20s %8s %9s %15s %8s\n", list[i].name.c_str(),
                    figure(figures[i].cpu, "%.2f").c_str(), figure(figures[i].rss, "%.1f").c_str(),
                    figure(figures[i].firstPicture, "%.3f").c_str(),
                    list[i].reportsFrames ? std::to_string(mostDropped(results[i], clip)).c_str()
                                          : "");

    Verdict verdict;
    verdict.clip = QFileInfo(QString::fromStdString(clip.path)).fileName().toStdString();
    const Figures& ours = figures.front();
    const auto [cheapest, cheapestName] = bestPeer(list, figures, &Figures::cpu);
    const auto [fastest, fastestName] = bestPeer(list, figures, &Figures::firstPicture);
    verdict.cpu = ratio(ours.cpu, cheapest);
    verdict.firstPicture = ratio(ours.firstPicture, fastest);
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].name == "mpv") {
            verdict.rss = ratio(ours.rss, figures[i].rss);
            verdict.mpvDropped = mostDropped(results[i], clip);
        }
        if (list[i].name == kEngineOnly)
            verdict.dropped = mostDropped(results[i], clip);
        if (list[i].name == kWithSubtitles)
            verdict.subtitleCpu = ratio(figures[i].cpu, ours.cpu);
    }
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].name != "namido3 before")
            continue;
        std::printf("\nnamido3 / namido3 before: CPU %s, first picture %s, peak RSS %s\n",
                    figure(ratio(ours.cpu, figures[i].cpu), "%.3f").c_str(),
                    figure(ratio(ours.firstPicture, figures[i].firstPicture), "%.3f").c_str(),
                    figure(ratio(ours.rss, figures[i].rss), "%.3f").c_str());
    }
    std::printf("\nnamido3 CPU / cheapest peer (%s)          : %s (goal <= 1.00)\n",
                cheapestName.c_str(), figure(verdict.cpu, "%.2f").c_str());
    std::printf("namido3 first picture / fastest peer (%s) : %s (goal <= 1.00)\n",
                fastestName.c_str(), figure(verdict.firstPicture, "%.2f").c_str());
    std::printf("namido3 peak RSS / mpv                     : %s (goal <= 1.10)\n",
                figure(verdict.rss, "%.2f").c_str());
    std::printf("namido3 CPU with a text subtitle / without  : %s (goal <= 1.05)\n",
                figure(verdict.subtitleCpu, "%.2f").c_str());
    std::fflush(stdout);
    return verdict;
}

void printSummary(const std::vector<Verdict>& verdicts) {
    std::printf("\nnamido3 against the best peer of each run (goals: CPU <= 1.00, first picture "
                "<= 1.00, peak RSS / mpv <= 1.10, no frame dropped where mpv drops none), and its "
                "CPU with a text subtitle against without (goal <= 1.05)\n\n");
    std::printf("%-28s %6s %14s %9s %8s %12s %10s\n", "clip", "CPU", "first picture", "peak RSS",
                "dropped", "mpv dropped", "subtitles");
    for (const Verdict& v : verdicts)
        std::printf("%-28s %6s %14s %9s %8lld %12lld %10s\n", v.clip.c_str(),
                    figure(v.cpu, "%.2f").c_str(), figure(v.firstPicture, "%.2f").c_str(),
                    figure(v.rss, "%.2f").c_str(), v.dropped, v.mpvDropped,
                    figure(v.subtitleCpu, "%.2f").c_str());
}

// --- seeks -------------------------------------------------------------------

struct Seeker {
    std::string name;
    std::vector<std::string> command; // the clip is appended
};

// Seeks of each player, interleaved round by round; medians by target.
void compareSeeks(const Clip& clip, const std::vector<Seeker>& seekers, int runs,
                  const std::vector<int>& cores) {
    const std::vector<double>& targets = bench::seekTargets();
    // [seeker][target] -> times of the rounds
    std::vector<std::vector<std::vector<double>>> times(
        seekers.size(), std::vector<std::vector<double>>(targets.size()));
    for (int run = 1; run <= runs; ++run) {
        std::vector<double> sums(seekers.size(), 0);
        for (size_t i = 0; i < seekers.size(); ++i) {
            ChildSpec spec;
            spec.command = seekers[i].command;
            spec.command.push_back(clip.path);
            spec.cores = cores;
            const ChildResult r = bench::runChild(spec);
            std::fprintf(stderr, "run %d %-24s", run, seekers[i].name.c_str());
            for (const bench::SeekTime& t : bench::parseSeekTimes(r.output)) {
                for (size_t k = 0; k < targets.size(); ++k)
                    if (std::fabs(targets[k] - t.target) < 1e-3 && t.milliseconds >= 0)
                        times[i][k].push_back(t.milliseconds);
                std::fprintf(stderr, "  %.1f s: %s", t.target,
                             t.milliseconds < 0 ? "timeout"
                                                : figure(t.milliseconds, "%.0f ms").c_str());
                sums[i] += t.milliseconds;
            }
            std::fprintf(stderr, "\n");
        }
        if (seekers.size() > 1) {
            const double fastestPeer = *std::min_element(sums.begin() + 1, sums.end());
            std::fprintf(stderr, "round %d: namido3 engine / fastest peer (sum of seeks) %.2f\n",
                         run, sums[0] / fastestPeer);
        }
    }
    std::printf("\n%s: time from a seek to its picture, ms, medians of %d runs\n\n",
                QFileInfo(QString::fromStdString(clip.path)).fileName().toStdString().c_str(),
                runs);
    std::printf("%-26s", "");
    for (double t : targets)
        std::printf(" %9.1f s", t);
    std::printf(" %10s\n", "sum");
    std::vector<double> sums;
    for (size_t i = 0; i < seekers.size(); ++i) {
        std::printf("%-26s", seekers[i].name.c_str());
        double sum = 0;
        for (size_t k = 0; k < targets.size(); ++k) {
            const std::optional<double> m =
                times[i][k].empty() ? std::nullopt : std::optional<double>(median(times[i][k]));
            sum += m.value_or(0);
            std::printf(" %11s", figure(m, "%.0f").c_str());
        }
        sums.push_back(sum);
        std::printf(" %10.0f\n", sum);
    }
    if (sums.size() > 1)
        std::printf("namido3 engine / fastest peer (sums of the medians): %.2f (goal <= 1.00)\n",
                    sums[0] / *std::min_element(sums.begin() + 1, sums.end()));
    std::fflush(stdout);
}

std::vector<Seeker> seekers(const std::string& self, const std::string& beforeBench) {
    std::vector<Seeker> list{{"namido3 engine", {self, "--seek"}}};
    if (!beforeBench.empty())
        list.push_back({"namido3 engine before", {beforeBench, "--seek"}});
    list.push_back({"playbin (gst-play, accurate)", {self, "--gst-seek"}});
    if (installed("mpv"))
        list.push_back({"mpv --hr-seek=yes", {self, "--mpv-seek"}});
    return list;
}

std::string absolute(const std::string& path) {
    return QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
}

struct Options {
    int runs = 3;
    std::string program;
    std::string before;            // another build of the program, or none
    std::vector<std::string> only; // the contenders to run; empty: all
    std::vector<int> cores;        // every player's processors; empty: the bench's
    bool seeks = false;            // time seeks instead of whole playbacks
    std::vector<std::string> clips;
};

// A copy of a build in a folder of its own under folder/name.
std::string copyOfProgram(const QTemporaryDir& folder, const QString& name,
                          const std::string& program) {
    QDir(folder.path()).mkpath(name);
    const QString copy = folder.filePath(name + QStringLiteral("/namido3"));
    if (!QFile::copy(QString::fromStdString(program), copy)) {
        std::fprintf(stderr, "cannot copy the program %s\n", program.c_str());
        return {};
    }
    return copy.toStdString();
}

int compareSeeksOn(const Options& options, const std::string& self) {
    const std::vector<Seeker> list =
        seekers(self, options.before.empty() ? std::string() : absolute(options.before));
    for (const std::string& path : options.clips) {
        if (const std::optional<Clip> clip = describe(absolute(path)))
            compareSeeks(*clip, list, options.runs, options.cores);
    }
    return 0;
}

int compare(int argc, char** argv, const Options& options) {
    // Grabbing the screen needs a connection to the X server.
    QGuiApplication app(argc, argv);
    if (options.seeks)
        return compareSeeksOn(options, absolute(argv[0]));
    QTemporaryDir folder;
    const std::string program = copyOfProgram(folder, QStringLiteral("after"), options.program);
    const std::string before =
        options.before.empty() ? std::string()
                               : copyOfProgram(folder, QStringLiteral("before"), options.before);
    if (program.empty() || (!options.before.empty() && before.empty()))
        return 2;
    // Its list of recent files too.
    std::vector<Contender> list =
        contenders(absolute(argv[0]), program, before,
                   folder.filePath(QStringLiteral("data")).toStdString(), folder.path());
    if (!options.only.empty())
        std::erase_if(list, [&](const Contender& c) {
            return c.name != "namido3" && std::find(options.only.begin(), options.only.end(),
                                                    c.name) == options.only.end();
        });
    std::vector<Verdict> verdicts;
    for (const std::string& path : options.clips) {
        const std::optional<Clip> clip = describe(absolute(path));
        if (!clip) {
            std::fprintf(stderr, "no video in %s\n", path.c_str());
            continue;
        }
        verdicts.push_back(compareOn(*clip, list, options.runs, options.cores));
        for (const char* copy : {"after/namido3.ini", "before/namido3.ini"})
            QFile::remove(folder.filePath(QString::fromLatin1(copy)));
    }
    printSummary(verdicts);
    return 0;
}

std::vector<std::string> splitAtCommas(const std::string& text) {
    std::vector<std::string> parts;
    for (const QString& part : QString::fromStdString(text).split(QLatin1Char(',')))
        parts.push_back(part.toStdString());
    return parts;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3) {
        const std::string mode = argv[1];
        if (mode == "--play")
            return playOnce(argc, argv, QString::fromLocal8Bit(argv[2]));
        if (mode == "--seek")
            return bench::engineSeeks(argc, argv, QString::fromLocal8Bit(argv[2]));
        if (mode == "--gst-seek")
            return bench::playbinSeeks(argv[2]);
        if (mode == "--mpv-seek")
            return bench::mpvSeeks(argv[2]);
    }
    gst_init(nullptr, nullptr);
    Options options;
    int i = 1;
    for (; i + 1 < argc && std::string(argv[i]).starts_with("--"); i += 2) {
        const std::string option = argv[i];
        if (option == "--seeks") {
            options.seeks = true;
            --i;
        } else if (option == "--runs") {
            options.runs = std::max(1, std::atoi(argv[i + 1]));
        } else if (option == "--before") {
            options.before = argv[i + 1];
        } else if (option == "--only") {
            options.only = splitAtCommas(argv[i + 1]);
        } else if (option == "--cores") {
            options.cores = bench::parseCoreList(argv[i + 1]);
            if (options.cores.empty()) {
                std::fprintf(stderr, "--cores takes a list as taskset does (8-11, 0,1)\n");
                return 2;
            }
        } else {
            break;
        }
    }
    if (argc < i + 2) {
        std::fprintf(stderr,
                     "usage: %s [--runs N] [--before PROGRAM] [--only NAME,...] [--cores LIST] "
                     "[--seeks] PROGRAM CLIP...\n",
                     argv[0]);
        return 2;
    }
    options.program = argv[i];
    options.clips.assign(argv + i + 1, argv + argc);
    return compare(argc, argv, options);
}
