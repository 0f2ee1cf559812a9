#pragma once

// Builds the engine's pipeline: playbin with
// - video: the FrameSink (an appsink painting into the VideoWindow), or a
//   clocked fakesink when there is no window; never a sink chosen by
//   autovideosink, which would pick a GL sink that costs several times more
//   CPU without a GPU;
// - audio: autoaudiosink, or a clocked fake sink at once when there is no
//   sound device to try (see AudioOutput.h);
// - audio filter: scaletempo, so that rate changes keep the pitch;
// - colour balance: a videobalance in the video output bin, after the scaler,
//   reached through playbin's GstColorBalance (playsink finds it in the sink
//   and adds none of its own);
// - video filter: the scaler, held to the area's size right behind it, then
//   the turn of a picture filmed sideways (FrameSink.h, Orientation.h);
// - in snap mode, the frame grabber in front of the scaler, in the video sink;
// - for files (playsink draws a DVD's own subpictures), a relay as
//   the text sink, which puts the subtitle renderers into the video path when
//   a subtitle stream comes (SubtitleOutput.h).

#include "media/gst/GstPtr.h"
#include "media/pipeline/FrameGrabber.h"
#include "media/pipeline/FrameSink.h"
#include "media/pipeline/FrameTimes.h"
#include "media/subtitles/SubtitleOutput.h"

#include <QSize>

#include <functional>
#include <memory>
#include <vector>

namespace namido::media {

class VideoWindow;

struct Graph {
    ElementPtr playbin;
    std::unique_ptr<FrameSink> frames;         // null without a window
    std::unique_ptr<FrameGrabber> grabber;     // null unless in snap mode
    std::unique_ptr<SubtitleOutput> subtitles; // null for a DVD
    // The video frames' own times, fed by the decoder, read by the frame sink
    // and by frame steps.
    std::shared_ptr<FrameTimes> frameTimes;
};

// `withSubpictures`: a DVD's subpictures (menu highlights, subtitles) are
// drawn by playsink; files get the subtitle relay and renderers instead.
// Throws MissingElement when an element GStreamer needs is not installed.
Graph buildGraph(VideoWindow* window, bool withFrameGrabber, bool withSubpictures);

// The video stream playbin plays, as its raw caps tell it.
struct NativeVideo {
    QSize size;
    // One frame's duration in nanoseconds, from the frame rate; 0 when the
    // caps give none (a still picture, a variable rate).
    quint64 frameDuration = 0;
};

// Reports the native size and frame rate of the video stream playbin plays
// from its raw caps, whatever decoded it and whatever the video path holds
// (from a streaming thread), keeps the times of the frames entering its video
// decoders in the graph's FrameTimes, and sizes software decoders' threads by
// the processors this process may use (see .cpp). Call after buildGraph.
void watchVideoDecoders(const Graph& graph, std::function<void(NativeVideo)> onNativeVideo);

// Sets or clears one of playbin's flags by its nick ("native-video",
// "force-sw-decoders").
void setPlayFlag(GstElement* playbin, const char* nick, bool on);

// Whether playsink's stream synchronizer still holds a stream with the graph
// down in NULL. GStreamer 1.22's playsink may keep one that a reconfiguration
// in a streaming thread requested while the graph went down from the middle
// of a preroll (later releases take its lock there). The synchronizer counts
// its streams from 0 again all the same, so the next file's first stream is
// given that stream's pad name, refused (a critical), and left unlinked.
bool holdsStaleStreams(GstElement* playbin);

// The processors this process may run on (its CPU affinity, as taskset or a
// container sets it), at least 1.
int usableCores();
// Decoder threads for software decoding of such a stream on that many
// processors: one a processor up to four for pictures up to 1920x1088 (fast
// seeks), and for larger ones as many as their pixel rate needs (see .cpp).
int decoderThreadsFor(int width, int height, double framesPerSecond, int cores);

} // namespace namido::media
