/*
 * Times each seek in one of three players and prints the results in a common line format, which
 * parseSeekTimes reads back. Each run lets playback settle, then takes seekTargets() one at a
 * time, with a pause between a result and the next seek. The engine run is driven by Qt timers and
 * paint events; the playbin run polls atomics that a pad probe fills; the mpv run starts a child
 * process and blocks on its socket. The first two accept a picture by its stream time through
 * isPictureOf, while mpv's event is taken as the picture itself, so its offset prints as 0.
 */
#include "SeekBench.h"

#include "media/engine/MediaEngine.h"
#include "media/output/VideoWindow.h"

#include <gst/gst.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <functional>
#include <sstream>
#include <thread>

namespace bench {

namespace {

using namido::media::MediaEngine;
using namido::media::VideoWindow;

// The same bounds go to the engine's window, playbin's scaler and mpv's geometry, so that the
// times compare pictures of a like size.
constexpr int kAreaWidth = 580;
constexpr int kAreaHeight = 391;
// Playing this long before the first seek, and between two seeks.
constexpr int kSettleMs = 1500;
constexpr int kBetweenMs = 700;
// A seek whose picture has not come by then has failed.
constexpr double kSeekTimeoutS = 10.0;
// The picture of a seek stands this near its target (a frame just before it
// is the one that shows at the target).
constexpr double kEarliestS = 0.1;
constexpr double kLatestS = 0.5;

// For target 9.5 this accepts 9.4 to 10.0. Frames of the old place can still arrive after a seek
// is asked for; successive targets lie at least 4.5 s apart, so such frames fall outside the
// range.
bool isPictureOf(double target, double shownS) {
    return shownS >= target - kEarliestS && shownS <= target + kLatestS;
}

void printSeek(double target, double ms, double shownS) {
    std::printf("seek %.3f %.1f ms at %.1f ms\n", target, ms, (shownS - target) * 1000.0);
    // Into a pipe stdout is fully buffered; the flush gets each line to the reader even if the
    // process ends abnormally later.
    std::fflush(stdout);
}

void printTimeout(double target) {
    std::printf("seek %.3f timeout\n", target);
    std::fflush(stdout);
}

class SeekWatchWindow : public VideoWindow {
public:
    std::function<void(double)> onPainted; // the stream time of the frame painted, s

protected:
    void paintEvent(QPaintEvent* event) override {
        // Painting comes first, so the time reported includes drawing the frame.
        VideoWindow::paintEvent(event);
        if (hasFrame() && onPainted)
            onPainted(frameTimestamp() / 1e7);
    }
};

// --- playbin -----------------------------------------------------------------

struct PlaybinWatch {
    // Negative while no seek is being timed. The main thread sets it and the probe reads it on a
    // streaming thread, hence the atomics.
    std::atomic<double> target{-1};
    std::atomic<double> shown{-1}; // the stream time of the picture, once it came
};

// Runs as a buffer reaches the sink's pad, before the sink draws it. Every path returns OK, so the
// buffer goes on to the sink.
GstPadProbeReturn onSinkBuffer(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    auto* watch = static_cast<PlaybinWatch*>(data);
    const double target = watch->target.load();
    // Only the first matching buffer of a seek is kept; later ones must not replace it.
    if (target < 0 || watch->shown.load() >= 0)
        return GST_PAD_PROBE_OK;
    GstEvent* segmentEvent = gst_pad_get_sticky_event(pad, GST_EVENT_SEGMENT, 0);
    if (!segmentEvent)
        return GST_PAD_PROBE_OK;
    // The parsed segment points into the event, so the event may be released only after the
    // conversion below.
    const GstSegment* segment = nullptr;
    gst_event_parse_segment(segmentEvent, &segment);
    // A buffer's timestamp alone is not its place in the clip; the segment maps it there. A
    // timestamp outside the segment gives GST_CLOCK_TIME_NONE, which the check below turns away.
    const guint64 time = gst_segment_to_stream_time(
        segment, GST_FORMAT_TIME, GST_BUFFER_PTS(GST_PAD_PROBE_INFO_BUFFER(info)));
    gst_event_unref(segmentEvent);
    if (GST_CLOCK_TIME_IS_VALID(time) && isPictureOf(target, time / 1e9))
        watch->shown.store(time / 1e9);
    return GST_PAD_PROBE_OK;
}

double since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// --- mpv's IPC ---------------------------------------------------------------

class MpvConnection {
public:
    explicit MpvConnection(const std::string& path) {
        // mpv opens its socket some time after the fork, so this tries up to 500 times, 20 ms
        // apart: about 10 s. Each try takes a new socket, and fd_ stays -1 if none connects.
        for (int i = 0; i < 500 && fd_ < 0; ++i) {
            const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
            if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
                fd_ = fd;
                break;
            }
            close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~MpvConnection() {
        if (fd_ >= 0)
            close(fd_);
    }
    bool connected() const { return fd_ >= 0; }
    void send(const std::string& line) {
        // mpv reads one command per line, so the newline is what ends the command.
        const std::string text = line + "\n";
        if (write(fd_, text.data(), text.size()) < 0)
            return;
    }
    // Waits for an event by name; false after the time.
    bool waitFor(const std::string& event, double seconds) {
        // The search is for plain text, so it relies on mpv writing its JSON without spaces around
        // the colon.
        const std::string wanted = "\"event\":\"" + event + "\"";
        const auto start = std::chrono::steady_clock::now();
        while (since(start) < seconds * 1000) {
            // One read may bring several lines or part of one. Whole lines are used up first, and
            // what follows a match stays in pending_ for the next call; lines that do not match
            // are dropped.
            const size_t line = pending_.find('\n');
            if (line != std::string::npos) {
                const std::string text = pending_.substr(0, line);
                pending_.erase(0, line + 1);
                if (text.find(wanted) != std::string::npos)
                    return true;
                continue;
            }
            // Waking every 50 ms lets the loop check its deadline. select may change both the
            // timeout and the set, so they are built anew each time.
            timeval timeout{0, 50000};
            fd_set fds;
            FD_ZERO(&fds);
            FD_SET(fd_, &fds);
            if (select(fd_ + 1, &fds, nullptr, nullptr, &timeout) <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            // End of stream or an error ends the wait at once instead of at the deadline.
            if (n <= 0)
                return false;
            pending_.append(buffer, size_t(n));
        }
        return false;
    }

private:
    int fd_ = -1;
    std::string pending_;
};

} // namespace

const std::vector<double>& seekTargets() {
    static const std::vector<double> targets{9.5, 4.0, 19.0, 14.5};
    return targets;
}

int engineSeeks(int argc, char** argv, const QString& clip) {
    QApplication app(argc, argv);
    MediaEngine engine;
    SeekWatchWindow window;
    window.resize(kAreaWidth, kAreaHeight);
    window.show();
    engine.setVideoWindow(&window);
    size_t next = 0;
    double target = -1;
    QElapsedTimer clock;
    QTimer timeout;
    timeout.setSingleShot(true);
    // Either onPainted or the timeout ends a seek; each sets target to -1 and schedules the next
    // call, until the targets run out and the application quits.
    std::function<void()> seek = [&] {
        if (next == seekTargets().size()) {
            app.quit();
            return;
        }
        target = seekTargets()[next++];
        // Started before setPositions, so the time spent inside that call counts too.
        clock.start();
        timeout.start(int(kSeekTimeoutS * 1000));
        engine.setPositions(qint64(target * 1e7), std::nullopt);
    };
    QObject::connect(&timeout, &QTimer::timeout, &app, [&] {
        printTimeout(target);
        // A picture that comes after the timeout is now ignored; otherwise it would print a second
        // line and schedule a second chain of seeks.
        target = -1;
        QTimer::singleShot(kBetweenMs, &app, seek);
    });
    window.onPainted = [&](double shown) {
        if (target < 0 || !isPictureOf(target, shown))
            return;
        printSeek(target, clock.nsecsElapsed() / 1e6, shown);
        target = -1;
        timeout.stop();
        QTimer::singleShot(kBetweenMs, &app, seek);
    };
    // Runs inside the event loop, because app.exit has no effect before exec, and catches here
    // because exceptions must not pass through Qt's event loop.
    QTimer::singleShot(0, &app, [&] {
        try {
            engine.setActive(true);
            engine.renderFile(clip);
            engine.run();
            QTimer::singleShot(kSettleMs, &app, seek);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s\n", error.what());
            app.exit(1);
        }
    });
    return app.exec();
}

int playbinSeeks(const std::string& clip) {
    gst_init(nullptr, nullptr);
    GstElement* playbin = gst_element_factory_make("playbin", nullptr);
    const std::string caps = "video/x-raw,width=[1," + std::to_string(kAreaWidth) + "],height=[1," +
                             std::to_string(kAreaHeight) + "],pixel-aspect-ratio=1/1";
    // TRUE gives the bin a ghost pad for its open input, which playbin needs to link to it.
    GstElement* videoSink = gst_parse_bin_from_description(
        ("videoscale ! " + caps + " ! ximagesink name=x").c_str(), TRUE, nullptr);
    GstElement* audioSink = gst_element_factory_make("fakesink", nullptr);
    // fakesink does not wait for the clock by default; this makes it take the sound at playing
    // speed.
    g_object_set(audioSink, "sync", TRUE, nullptr);
    gchar* uri = gst_filename_to_uri(clip.c_str(), nullptr);
    g_object_set(playbin, "uri", uri, "video-sink", videoSink, "audio-sink", audioSink, nullptr);
    g_free(uri);
    PlaybinWatch watch;
    GstElement* x = gst_bin_get_by_name(GST_BIN(videoSink), "x");
    GstPad* pad = gst_element_get_static_pad(x, "sink");
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, onSinkBuffer, &watch, nullptr);
    gst_object_unref(pad);
    gst_object_unref(x);
    gst_element_set_state(playbin, GST_STATE_PLAYING);
    gst_element_get_state(playbin, nullptr, nullptr, 10 * GST_SECOND);
    std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));
    for (double target : seekTargets()) {
        // Cleared while target is still -1 and the probe idle, so the last seek's picture cannot
        // pass for this one's.
        watch.shown.store(-1);
        watch.target.store(target);
        const auto start = std::chrono::steady_clock::now();
        gst_element_seek_simple(playbin, GST_FORMAT_TIME,
                                GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                gint64(target * GST_SECOND));
        // The polling step adds up to about half a millisecond to the measured time.
        while (watch.shown.load() < 0 && since(start) < kSeekTimeoutS * 1000)
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        const double ms = since(start);
        watch.target.store(-1);
        if (watch.shown.load() < 0)
            printTimeout(target);
        else
            printSeek(target, ms, watch.shown.load());
        std::this_thread::sleep_for(std::chrono::milliseconds(kBetweenMs));
    }
    // Stops the streaming threads before watch, which the probe points to, goes out of scope.
    gst_element_set_state(playbin, GST_STATE_NULL);
    gst_object_unref(playbin);
    return 0;
}

int mpvSeeks(const std::string& clip) {
    const std::string socketPath = "/tmp/namido-bench-mpv-" + std::to_string(getpid());
    unlink(socketPath.c_str());
    const pid_t mpv = fork();
    if (mpv == 0) {
        const std::string ipc = "--input-ipc-server=" + socketPath;
        const std::string geometry =
            "--geometry=" + std::to_string(kAreaWidth) + "x" + std::to_string(kAreaHeight);
        execlp("mpv", "mpv", "--no-config", "--really-quiet", "--vo=x11", "--ao=null",
               "--hr-seek=yes", "--keep-open=yes", geometry.c_str(), ipc.c_str(), clip.c_str(),
               static_cast<char*>(nullptr));
        // Reached only when execlp fails; _exit keeps the child from running the parent's exit
        // handlers or flushing its copied stdio buffers.
        _exit(127);
    }
    {
        MpvConnection mpvIpc(socketPath);
        // The first playback-restart marks the start of playing; taking it here keeps it from
        // counting as the first seek's.
        if (mpvIpc.connected() && mpvIpc.waitFor("playback-restart", 20)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));
            for (double target : seekTargets()) {
                char command[96];
                std::snprintf(command, sizeof command,
                              "{\"command\":[\"seek\",%.3f,\"absolute+exact\"]}", target);
                const auto start = std::chrono::steady_clock::now();
                mpvIpc.send(command);
                if (mpvIpc.waitFor("playback-restart", kSeekTimeoutS))
                    printSeek(target, since(start), target);
                else
                    printTimeout(target);
                std::this_thread::sleep_for(std::chrono::milliseconds(kBetweenMs));
            }
            mpvIpc.send("{\"command\":[\"quit\"]}");
        }
    }
    int status = 0;
    // Gives mpv about 5 s to quit by itself. Once it is reaped, the next waitpid returns -1, not
    // 0, so no signal goes to a process id that may be in use again.
    for (int i = 0; i < 100 && waitpid(mpv, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (waitpid(mpv, &status, WNOHANG) == 0) {
        kill(mpv, SIGTERM);
        waitpid(mpv, &status, 0);
    }
    unlink(socketPath.c_str());
    return 0;
}

std::vector<SeekTime> parseSeekTimes(const std::string& output) {
    std::vector<SeekTime> times;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        SeekTime t;
        char word[16] = {};
        // "seek 9.500 123.4 ms at 12.0 ms" gives target 9.5 and the word 123.4. A timeout line
        // also yields two fields and keeps milliseconds at -1; other lines are skipped.
        if (std::sscanf(line.c_str(), "seek %lf %15s", &t.target, word) != 2)
            continue;
        if (std::string(word) != "timeout")
            t.milliseconds = std::atof(word);
        times.push_back(t);
    }
    return times;
}

} // namespace bench
