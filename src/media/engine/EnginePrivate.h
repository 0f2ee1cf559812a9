#pragma once

// The engine's inner state. Everything here is touched on the UI thread only;
// streaming threads reach it through UiBridge::post.

#include "media/dvd/DvdSource.h"
#include "media/dvd/OpticalDrives.h"
#include "media/engine/EngineTracks.h"
#include "media/engine/GraphFilters.h"
#include "media/engine/MediaEngine.h"
#include "media/gst/Elements.h"
#include "media/gst/UiBridge.h"
#include "media/output/VideoWindow.h"
#include "media/pipeline/Adjustments.h"
#include "media/pipeline/GraphBuilder.h"
#include "media/pipeline/GraphShutdown.h"
#include "media/pipeline/PlayStreams.h"
#include "media/preview/PreviewPictures.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace namido::media {

// The engine's positions are GStreamer's nanoseconds / 100.
inline constexpr qint64 kNanosecondsPerUnit = 100;

// A caller waiting for the pipeline: a render waiting for the preroll (with a
// nested event loop), or a refused state change collecting its error message.
struct Waiter {
    QEventLoop* loop = nullptr;
    bool prerolled = false;
    bool interrupted = false;   // the graph was emptied or released meanwhile
    bool retrySoftware = false; // a hardware decoder failed: preroll again without it
    std::optional<EngineError> error;
    void finish() {
        if (loop)
            loop->quit();
    }
};

// The URI of a local file; empty when it has none.
QByteArray fileUri(const QString& path);

// A file as it stands on disk: the one a rendered medium reads, cut short
// while it plays, is the same file grown shorter.
struct FileOnDisk {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
};
std::optional<FileOnDisk> fileOnDisk(const QString& path);

// The elements of a bin, recursively, in iteration order (GraphFilters.cpp).
void appendGraphFilters(GstBin* bin, QList<GraphFilter>& filters);

// Writes the graph as it stands to a Graphviz file, when GStreamer's
// GST_DEBUG_DUMP_DOT_DIR names a folder for it (GStreamer reads it at start).
void dumpGraph(GstElement* pipeline, const char* occasion);

// Chooses the subtitle stream playbin shows as its text streams come
// (EngineSubtitles.cpp).
void watchSubtitleStreams(GstElement* playbin);

// The refusal of a medium that has text streams and nothing else, as
// GStreamer words it; nothing for any other (EngineSubtitles.cpp).
std::optional<EngineError> textWithoutPicture(GstElement* playbin);

// The tags of every stream playbin selected, merged with those already posted.
TagListPtr streamTags(GstElement* playbin, const GstTagList* posted);
// The tags that describe the medium: the container's own, and for a file of
// one audio stream and no video that stream's too.
TagListPtr mediumTags(GstElement* playbin, const GstTagList* container, const GstTagList* posted);

// While it lives no frame of the sink reaches the window: a medium that
// prerolls at its start and goes on from elsewhere shows nothing of its start.
class FramesHeldBack {
public:
    FramesHeldBack(FrameSink* frames, bool hold);
    ~FramesHeldBack();
    FramesHeldBack(const FramesHeldBack&) = delete;
    FramesHeldBack& operator=(const FramesHeldBack&) = delete;

private:
    FrameSink* frames_;
};

struct ColorValues {
    int brightness = kBrightness.neutral;
    int contrast = kContrast.neutral;
    int hue = kHue.neutral;
    int saturation = kSaturation.neutral;
};

struct MediaEngine::Private {
    explicit Private(MediaEngine* engine);

    MediaEngine* const q;
    QPointer<VideoWindow> window;
    GraphMode mode = GraphMode::Normal;

    // The graph, present exactly while the engine is active.
    Graph graph;
    std::unique_ptr<UiBridge> bridge;

    // The rendered file; all reset by emptyGraph().
    bool rendered = false;
    bool stopped = false;        // logically stopped: the pipeline stays prerolled in PAUSED
    bool pauseRequested = false; // graphPaused is due when the pipeline settles in PAUSED
    std::optional<qint64> stopPosition;
    // Where a medium of unknown length ended, which is then its length.
    std::optional<qint64> endedAt;
    double segmentRate = 1.0; // the rate the pipeline plays at now
    // A part played over and over (EngineRepeat.cpp), and whether the segment
    // playing now ends with SEGMENT_DONE (a segment seek) rather than EOS.
    struct RepeatPart {
        qint64 from = 0;
        qint64 to = 0;
        bool holds(qint64 position) const { return position >= from && position <= to; }
    };
    std::optional<RepeatPart> repeatPart;
    bool segmentEndsInDone = false;
    // Where the flushing seek on its way goes, until the pipeline has settled.
    std::optional<qint64> seekTarget;
    // The last position the pipeline gave: a query fails while a seek flushes.
    std::optional<qint64> lastPosition;
    TagListPtr tags;          // every tag posted
    TagListPtr containerTags; // those for the whole medium
    QList<Chapter> chapters;  // from the file's table of contents (EngineChapters.cpp)
    QSize videoSize;
    std::optional<qint64> frameDuration; // from the video's frame rate
    // While a frame step is on its way: the own time of the frame it goes to
    // (ns), which the next step counts from (keys come faster than a step
    // lands).
    std::optional<GstClockTime> frameStepFrom;
    bool stepping = false;                  // a step event is on its way to the video sink
    int forwardStepsWaiting = 0;            // asked while one is on its way, sent one by one
    QString renderedPath;                   // the file rendered, as given
    std::optional<FileOnDisk> renderedFile; // as it stood once rendered
    QString subtitlePath;                   // the subtitle file shown with it, if any
    QByteArray subtitleUri;                 // playbin's URI for it
    std::optional<EngineError> caughtError; // dropped inside the graph during a render
    bool playbackFailed = false;            // a failure while playing was reported
    bool softwareDecoders = false; // a hardware decoder failed on this medium (EngineFallback.cpp)

    // A file prerolled before activation (EnginePrepare.cpp): its graph waits
    // here until setActive(true) takes it; from then on `early` names its
    // URI until renderFile of that file takes the preroll (or anything
    // empties the graph). Its messages and its video size are kept back, in
    // order, until then.
    struct EarlyGraph {
        Graph graph;
        std::unique_ptr<UiBridge> bridge;
    };
    std::optional<EarlyGraph> earlyGraph;
    QByteArray early;
    bool collecting = false;
    std::vector<std::pair<bool, MessagePtr>> collected; // (caught only, message)
    std::optional<NativeVideo> collectedVideo;
    Waiter* waiter = nullptr;

    // Values kept across graphs.
    int audioDelayMs = 0;    // sound later than the picture when positive
    int subtitleDelayMs = 0; // subtitles later when positive (files)
    double rate = 1.0;
    int volume = kMaxVolume;
    ColorValues color;

    // DVD mode: what the navigator reported last, polled by dvdClock; the
    // speed last asked for, and whether the pipeline is still to be found
    // playing at it; the disc monitor of the drive played (none for a folder
    // or an image).
    struct DvdPlace {
        unsigned title = 0;
        unsigned chapter = 0;
    };
    DvdPlace dvdPlace;
    double dvdSpeed = 1.0;
    bool dvdSpeedToCheck = false;
    QTimer dvdClock;
    std::unique_ptr<DiscMonitor> discMonitor;
    std::optional<DvdDisc> disc; // the drive's disc, read at its render

    // The streams to choose among and the choices made (EngineTracks.cpp,
    // EngineDvdTracks.cpp).
    TrackState tracks;
    DvdTrackState dvdTracks;

    // Re-prerolls a paused picture after a change that only new frames show
    // (the area's size, the colour balance).
    QTimer frameRefresh;
    QTimer caughtErrorGrace;
    QTimer rateChange; // while running, further rate changes wait for it
    // Delay changes arriving together (a held key) seek once to show the cue.
    QTimer subtitleRefresh;

    // The seek bar's previews of the rendered file (EnginePreview.cpp), let
    // go with the medium.
    PreviewPictures preview;

    GstElement* playbin() const { return graph.playbin.get(); }
    bool isActive() const { return graph.playbin != nullptr; }

    void createGraph(bool withFrameGrabber);
    // Subtitles (EngineSubtitles.cpp): the subtitle file for a render (the
    // given one, else the one beside the medium), and whether an error comes
    // from it.
    QString subtitleFor(const QString& mediaPath, const QString& given) const;
    void useSubtitleFile(const QString& mediaPath, const QString& given);
    bool comesFromSubtitleFile(GstMessage* message) const;
    // Whether playbin's text stream is the subtitle file's.
    bool playsSubtitleFile(int textStream) const;

    // Streams (EngineTracks.cpp): follows playbin's combiners; reads the list
    // again (emitting streamsChanged when it changed); forgets it with the
    // medium.
    void watchStreams();
    void readStreams();
    void readFileStreams(MediaStreams& streams, std::vector<TrackState::SubtitleSource>& sources);
    void readDvdStreams(MediaStreams& streams, std::vector<TrackState::SubtitleSource>& sources);
    bool dvdSubpicturesShown() const;
    // A stream of the navigator's selector, or its subpictures shown or not.
    void selectDvdInput(PlayKind kind, int index);
    void showDvdSubpictures(bool shown);
    void forgetDvdStreams();
    void forgetStreams();
    TrackState::Choices trackChoices() const;
    void restoreTrackChoices(const TrackState::Choices& choices);
    void showFirstLine(bool shown);
    void switchTextStream(int playStream);
    // A file's audio stream: playbin's own switch while playing, else ours.
    void switchFileAudio(int playStream);
    void switchPausedAudio(int playStream);
    bool switchQueuedAudio();
    // A flushing seek to where the picture stands, in any state: what the
    // video path draws changed.
    void showWhereThePictureStands();
    // Bus messages and notices of the graph, or kept back while collecting.
    void route(GstMessage* message, bool caughtOnly);
    // Delivers what was kept back, in order, to the waiting render.
    void replayCollected();
    void forgetEarlyPreroll();
    void discardEarlyGraph();
    bool takeEarlyPreroll(const QByteArray& uri);
    // Sets the URI and waits for the preroll; throws EngineError.
    void render(const char* uri);
    // Waits for the preroll of the URI set; throws EngineError.
    void awaitRender();
    // A rendered file goes on from `position` (the start for 0 or a place
    // beyond its end).
    void startAt(qint64 position);
    // Sets the pipeline to PAUSED and waits for the preroll or a failure;
    // false when the wait timed out.
    bool waitForPreroll(Waiter& waiter);
    void throwRenderFailure(const Waiter& waiter, bool timedOut);
    void releaseGraph();
    void emptyGraph();
    // After emptyGraph, before the graph takes the next medium: one that holds
    // a stale stream (holdsStaleStreams) is replaced by a fresh one, built as
    // it was.
    void renewStaleGraph();
    // Drops the graph, down in NULL: no streaming thread is left.
    void dropGraph();
    void interruptWaiter();

    // Hardware decoding with a fallback (EngineFallback.cpp): a hardware
    // decoder's error opens the medium again, once, with software decoders,
    // where it stood; true when the error was taken that way.
    bool fallBackToSoftware(GstMessage* error);
    void restartWithSoftwareDecoders();
    void reopenWithSoftwareDecoders();
    void forgetSoftwareDecoders();

    // Bus messages, on the UI thread.
    void onMessage(GstMessage* message);
    void onError(GstMessage* message);
    void onCaughtError(GstMessage* message);
    void onCaughtErrorGraceOver();
    void onAsyncDone();
    void onTags(GstMessage* message);
    void onToc(GstMessage* message);
    void onSegmentDone(GstMessage* message);
    void endRepeat(); // a seek left the part: the repeat is over
    void onEnd();
    void noteRendered(const QString& path);
    bool wasCutShort() const;
    void setNativeVideo(const NativeVideo& video);

    // State changes; a refusal throws EngineError with the element's message.
    void changeState(GstState state);
    GstState targetState() const;
    void completePauseLater();

    // DVD navigator.
    bool dvdRendered() const { return rendered && mode == GraphMode::Dvd; }
    std::optional<gint64> dvdQuery(DvdFormat format, bool duration) const;
    unsigned dvdTitleNow() const; // 0 in a menu or when unknown
    bool dvdInTitle() const { return dvdRendered() && dvdTitleNow() > 0; }
    bool dvdSettled() const;
    bool dvdSeek(double rate, DvdFormat format, gint64 position,
                 GstSeekFlags flags = GST_SEEK_FLAG_FLUSH);
    void stepChapter(int step);
    void sendNavigation(GstStructure* event);
    void applyDvdSpeed();
    void pollDvd();
    void onDvdError(GstMessage* message);
    void prepareDvdSource();
    void watchDrive(const QString& drive);

    qint64 estimatedDuration() const;
    std::optional<qint64> knownDuration() const;
    void noteEnd();
    std::optional<qint64> queryPosition();
    // Where the picture stands or is about to: the target of a seek on its
    // way, else the pipeline's position, else the last one it gave.
    std::optional<qint64> knownPosition();
    bool seek(double rate, qint64 position, std::optional<qint64> stop);
    qint64 withinLastFrame(qint64 position) const;
    void applyRate();
    // The own time (ns) of the frame before the one at `shown`, and where a
    // seek shows it; nothing before the first frame.
    struct FrameStep {
        GstClockTime frame;
        GstClockTime seekTo;
    };
    std::optional<FrameStep> frameBefore(GstClockTime shown) const;
    void sendFrameStep();
    void applyVolume();
    // Sync (EngineSync.cpp).
    void applyAudioDelay();
    void applySubtitleDelay();
    void refreshSubtitles();
    void watchAudioDevice();
    void applyColor();
    // Refuses a value outside its range (std::out_of_range).
    void setColor(int ColorValues::*field, int value, const ColorRange& range, const char* what);
    void scheduleFrameRefresh();
    void refreshFrame();
};

} // namespace namido::media
