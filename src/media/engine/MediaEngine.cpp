// The engine's life: activation, the graph, and rendering a file.
#include "media/engine/EngineErrors.h"
#include "media/engine/EnginePrivate.h"
#include "media/gst/Warmup.h"
#include "unicode/NativePaths.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace namido::media {

namespace {

// A file that has not prerolled by then is given up.
constexpr int kPrerollTimeoutMs = 15000;
// Rate changes closer together than this are applied together.
constexpr int kRateChangeIntervalMs = 80;
// How long a render waits for decodebin to recover from an error it dropped.
constexpr int kCaughtErrorGraceMs = 2000;
// The navigator's place is read this often while a DVD plays.
constexpr int kDvdClockIntervalMs = 500;
// Changes arriving together (a knob turned, a window dragged) are re-shown once.
constexpr int kFrameRefreshDelayMs = 40;

} // namespace

// Sets up the timers but starts none. All but dvdClock fire once per start; dvdClock repeats until
// emptyGraph stops it. The engine is the context of each connection, so no handler runs once it is
// destroyed.
MediaEngine::Private::Private(MediaEngine* engine) : q(engine) {
    frameRefresh.setSingleShot(true);
    frameRefresh.setInterval(kFrameRefreshDelayMs);
    QObject::connect(&frameRefresh, &QTimer::timeout, q, [this] { refreshFrame(); });
    rateChange.setSingleShot(true);
    rateChange.setInterval(kRateChangeIntervalMs);
    QObject::connect(&rateChange, &QTimer::timeout, q, [this] { applyRate(); });
    subtitleRefresh.setSingleShot(true);
    subtitleRefresh.setInterval(kRateChangeIntervalMs);
    QObject::connect(&subtitleRefresh, &QTimer::timeout, q, [this] { refreshSubtitles(); });
    caughtErrorGrace.setSingleShot(true);
    caughtErrorGrace.setInterval(kCaughtErrorGraceMs);
    dvdClock.setInterval(kDvdClockIntervalMs);
    QObject::connect(&dvdClock, &QTimer::timeout, q, [this] { pollDvd(); });
    QObject::connect(&caughtErrorGrace, &QTimer::timeout, q, [this] { onCaughtErrorGraceOver(); });
    QObject::connect(&preview, &PreviewPictures::pictureReady, q, &MediaEngine::previewReady);
}

void MediaEngine::warmUp() {
    warmUpPlugins();
}

MediaEngine::MediaEngine(QObject* parent) : QObject(parent), d(std::make_unique<Private>(this)) {
    // GStreamer starts in the background; the first graph waits for it.
    warmUpPlugins();
}

MediaEngine::~MediaEngine() {
    // The graph is taken down while the rest of Private still exists, since its callbacks use it.
    // A graph prepared early is held apart from the active one and needs its own call.
    d->releaseGraph();
    d->discardEarlyGraph();
}

void MediaEngine::setVideoWindow(VideoWindow* window) {
    d->window = window;
}

bool MediaEngine::isActive() const {
    return d->isActive();
}

void MediaEngine::setActive(bool active) {
    if (active == d->isActive())
        return;
    if (!active) {
        d->releaseGraph();
        return;
    }
    // A graph prepared ahead is taken over together with its bridge, because its callbacks already
    // post to that bridge. If createGraph throws instead, activated() is not emitted.
    if (d->earlyGraph) {
        d->graph = std::move(d->earlyGraph->graph);
        d->bridge = std::move(d->earlyGraph->bridge);
        d->earlyGraph.reset();
    } else {
        d->createGraph(false);
    }
    emit activated();
}

GraphMode MediaEngine::mode() const {
    return d->mode;
}

void MediaEngine::setMode(GraphMode mode) {
    // The mode decides how the graph is built, so it cannot change under an active one. A graph
    // prepared for another mode is thrown away.
    if (d->isActive())
        return;
    if (mode != d->mode)
        d->discardEarlyGraph();
    d->mode = mode;
}

void MediaEngine::clearGraph() {
    // Unlike setActive(false), this keeps the graph itself, ready for the next file.
    if (d->isActive())
        d->emptyGraph();
}

bool MediaEngine::isFrameGrabberAttached() const {
    return d->graph.grabber != nullptr;
}

void MediaEngine::setFrameGrabberAttached(bool attached) {
    if (!d->isActive() || d->mode != GraphMode::Normal || attached == isFrameGrabberAttached())
        return;
    // The video path is built around the grabber or without it.
    d->releaseGraph();
    // The new graph is empty: releaseGraph has forgotten the file, so the caller must render it
    // again. activated() is not emitted for this exchange.
    d->createGraph(attached);
}

std::optional<QImage> MediaEngine::currentFrame() const {
    // No grabber means no picture to give, whatever the window shows.
    if (!d->graph.grabber)
        return std::nullopt;
    return d->graph.grabber->currentFrame();
}

void MediaEngine::Private::createGraph(bool withFrameGrabber) {
    initGStreamer();
    try {
        // A missing element is turned into the engine's standard missing plugin error, so callers
        // meet one kind of error. This comes before the bridge, which needs the playbin.
        graph = buildGraph(window, withFrameGrabber, mode == GraphMode::Dvd);
    } catch (const MissingElement&) {
        throw standardError(GST_CORE_ERROR, GST_CORE_ERROR_MISSING_PLUGIN,
                            errorCode(GST_CORE_ERROR, GST_CORE_ERROR_MISSING_PLUGIN));
    }
    bridge = std::make_unique<UiBridge>(
        playbin(), [this](GstMessage* m) { route(m, false); },
        [this](GstMessage* m) { route(m, true); });
    // The callback keeps the bridge's address rather than reading the member, which may be empty
    // or hold another graph's bridge. The address stays right when setActive moves the pointer,
    // and dropGraph frees the bridge only after the streaming threads have ended.
    UiBridge* const posted = bridge.get();
    watchVideoDecoders(graph, [this, posted](NativeVideo video) {
        posted->post([this, video] {
            // While messages are being collected, the decoder's result is put aside too instead of
            // being applied at once.
            if (collecting)
                collectedVideo = video;
            else
                setNativeVideo(video);
        });
    });
    if (graph.frames)
        graph.frames->setTargetSizeChanged([this] { scheduleFrameRefresh(); });
    if (graph.subtitles)
        watchSubtitleStreams(playbin());
    watchStreams();
    watchAudioDevice();
    // Volume and delays are kept by the engine, not by the graph, so every new graph must be given
    // them.
    applyVolume();
    applyAudioDelay();
    applySubtitleDelay();
    if (mode == GraphMode::Dvd)
        prepareDvdSource();
}

void MediaEngine::Private::releaseGraph() {
    if (!isActive())
        return;
    // The order matters: emptyGraph brings the playbin down and still uses the bridge and the
    // sinks, which dropGraph then frees.
    emptyGraph();
    dropGraph();
}

// Streaming threads are gone (NULL state): the bridge and sink may go.
void MediaEngine::Private::dropGraph() {
    bridge.reset();
    graph.frames.reset();
    graph.grabber.reset();
    graph.subtitles.reset();
    graph.playbin.reset();
}

void MediaEngine::Private::renewStaleGraph() {
    if (!holdsStaleStreams(playbin()))
        return;
    // Read before dropGraph, which resets the grabber, so that the new graph has one if the old
    // one did. The graph must already be emptied, as renderFile does just before.
    const bool withFrameGrabber = graph.grabber != nullptr;
    dropGraph();
    createGraph(withFrameGrabber);
}

void MediaEngine::Private::emptyGraph() {
    // Comes first so that a render still waiting in its nested loop ends as interrupted and does
    // not take the emptied graph for its result.
    interruptWaiter();
    preview.close();
    frameRefresh.stop();
    rateChange.stop();
    subtitleRefresh.stop();
    shutDownGraph(playbin());
    // The generation changes only after the shutdown, so whatever the old streams posted on their
    // way down still belongs to the old one.
    bridge->startNewGeneration();
    // The nulls after the names clear the two properties; the last one ends the argument list.
    g_object_set(playbin(), "uri", nullptr, "suburi", nullptr, nullptr);
    if (graph.subtitles)
        graph.subtitles->reset();
    if (graph.frames) {
        graph.frames->holdFrames(false);
        graph.frames->discardPending();
    }
    graph.frameTimes->clear();
    if (graph.grabber)
        graph.grabber->forget();
    if (window)
        window->clearFrame();
    // From here on everything known about the old file is forgotten. The chosen rate is not among
    // it: only segmentRate goes back to 1.0, and awaitRender applies the chosen rate to the next
    // file.
    rendered = false;
    stopped = false;
    pauseRequested = false;
    stopPosition.reset();
    repeatPart.reset();
    segmentEndsInDone = false;
    endedAt.reset();
    segmentRate = 1.0;
    seekTarget.reset();
    lastPosition.reset();
    tags.reset();
    containerTags.reset();
    chapters.clear();
    videoSize = QSize();
    frameDuration.reset();
    frameStepFrom.reset();
    stepping = false;
    forwardStepsWaiting = 0;
    renderedPath.clear();
    renderedFile.reset();
    subtitlePath.clear();
    subtitleUri.clear();
    caughtError.reset();
    caughtErrorGrace.stop();
    playbackFailed = false;
    forgetSoftwareDecoders();
    forgetEarlyPreroll();
    forgetStreams();
    dvdClock.stop();
    dvdPlace = {};
    dvdSpeed = 1.0;
    dvdSpeedToCheck = false;
    discMonitor.reset();
    disc.reset();
}

void MediaEngine::Private::interruptWaiter() {
    if (!waiter)
        return;
    // Marked before the wait is ended, because awaitRender looks at this flag when its loop
    // returns. The pointer is cleared as the Waiter lives on awaitRender's stack and is soon gone.
    waiter->interrupted = true;
    waiter->finish();
    waiter = nullptr;
}

void MediaEngine::renderFile(const QString& path, const QString& subtitleFile,
                             qint64 startPosition) {
    if (!d->isActive())
        throw standardError(GST_CORE_ERROR, GST_CORE_ERROR_STATE_CHANGE, code::kEngineInactive);
    const QByteArray uri = fileUri(path);
    // The file prerolled early (with the subtitle file it has now): its graph
    // is the one to wait for. The window may have taken its size since: the
    // paused picture then follows it.
    if (d->subtitleFor(path, subtitleFile) == d->subtitlePath && d->takeEarlyPreroll(uri)) {
        // Noted before the wait, during which the sink may follow the window to a new size. A
        // picture scaled for 640x360 in a window now 1280x720 is made again below.
        const QSize scaledFor = d->graph.frames ? d->graph.frames->targetSize() : QSize();
        // With a start position above 0 the frames are held until the seek is done, so the file's
        // first picture does not flash up. The hold ends with the scope, also when the wait
        // throws.
        const FramesHeldBack held(d->graph.frames.get(), startPosition > 0);
        d->awaitRender();
        d->startAt(startPosition);
        if (d->graph.frames && d->graph.frames->targetSize() != scaledFor)
            d->scheduleFrameRefresh();
        d->noteRendered(path);
        d->readStreams();
        return;
    }
    // Emptying comes before the check of the address, so a path that gives no URI still ends the
    // old file and leaves an empty graph.
    d->emptyGraph();
    d->renewStaleGraph();
    if (uri.isEmpty())
        throw standardError(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_NOT_FOUND,
                            errorCode(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_NOT_FOUND));
    // Must follow emptyGraph, which clears the subtitle file, and come before render, which starts
    // the preroll.
    d->useSubtitleFile(path, subtitleFile);
    const FramesHeldBack held(d->graph.frames.get(), startPosition > 0);
    d->render(uri.constData());
    d->startAt(startPosition);
    d->noteRendered(path);
    d->readStreams();
}

void MediaEngine::Private::noteRendered(const QString& path) {
    // Called only once the render has succeeded, so after a failure the path stays empty as
    // emptyGraph left it.
    renderedPath = path;
    renderedFile = fileOnDisk(path);
}

std::optional<FileOnDisk> fileOnDisk(const QString& path) {
    struct stat status {};
    const QByteArray file = NativeFromPath(QFileInfo(path).absoluteFilePath());
    // Links are followed, so a link and its target give the same device and inode. A directory, a
    // pipe or a path that cannot be read gives nothing.
    if (::stat(file.constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return FileOnDisk{quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size)};
}

// The flush of the seek is over when it returns: what comes after is from
// the place asked for.
void MediaEngine::Private::startAt(qint64 position) {
    // A place at or beyond the end is ignored rather than clamped: 90 s in a file of 60 s starts
    // at the beginning.
    if (position > 0 && position < q->duration())
        seek(rate, position, std::nullopt);
}

// Without a sink, or when nothing is to be held, the pointer stays null and the destructor does
// nothing either.
FramesHeldBack::FramesHeldBack(FrameSink* frames, bool hold) : frames_(hold ? frames : nullptr) {
    if (frames_)
        frames_->holdFrames(true);
}

FramesHeldBack::~FramesHeldBack() {
    if (frames_)
        frames_->holdFrames(false);
}

QByteArray fileUri(const QString& path) {
    const QByteArray file = NativeFromPath(QFileInfo(path).absoluteFilePath());
    // The conversion needs an absolute path but does not look whether the file exists; that shows
    // only when the graph opens it. A failed conversion gives an empty array, which renderFile
    // reports as not found.
    const GCharPtr uri(gst_filename_to_uri(file.constData(), nullptr));
    return uri ? QByteArray(uri.get()) : QByteArray();
}

void MediaEngine::Private::render(const char* uri) {
    g_object_set(playbin(), "uri", uri, nullptr);
    awaitRender();
}

void MediaEngine::Private::awaitRender() {
    if (graph.frames)
        graph.frames->followWindowSize(); // a hidden window gets no resize events

    // The nested loop can run code that deletes the engine, and Private with it. After each wait
    // this is tested before any member is touched.
    const QPointer<MediaEngine> alive(q);
    Waiter waiter;
    bool inTime = waitForPreroll(waiter);
    // A hardware decoder failed: once more with software decoders.
    if (alive && !waiter.interrupted && waiter.retrySoftware) {
        restartWithSoftwareDecoders();
        // The new Waiter drops the first attempt's error and flags. The request for software
        // decoders is not looked at again, so there is one retry at most.
        waiter = Waiter();
        inTime = waitForPreroll(waiter);
    }
    if (!alive || waiter.interrupted)
        throw standardError(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_BUSY, code::kRenderInterrupted);
    // Waiter is a local of this function, so the member must not keep its address. After an
    // interruption interruptWaiter has already cleared it.
    this->waiter = nullptr;
    caughtErrorGrace.stop();
    caughtError.reset();
    if (waiter.prerolled && !waiter.error && mode == GraphMode::Normal)
        waiter.error = textWithoutPicture(playbin());
    // An error counts even if the preroll succeeded, which is why the check above may add one
    // afterwards.
    if (!waiter.prerolled || waiter.error)
        throwRenderFailure(waiter, !inTime);

    // A freshly built graph is stopped (prerolled, first frame shown).
    rendered = true;
    stopped = true;
    applyVolume();
    applyRate();
    applyColor();
    dumpGraph(playbin(), "render");
}

// Waits in a nested loop that takes no user input, so that the window goes on
// repainting and an open cannot hang it.
bool MediaEngine::Private::waitForPreroll(Waiter& waiter) {
    QEventLoop loop;
    waiter.loop = &loop;
    this->waiter = &waiter;
    // What was collected before this wait is handled first, now that there is a Waiter to receive
    // it. It may already settle the outcome, and then no state change is needed.
    replayCollected();
    if (waiter.error || waiter.retrySoftware) {
        waiter.loop = nullptr;
        return true;
    }
    bool timedOut = false;
    const GstStateChangeReturn ret = gst_element_set_state(playbin(), GST_STATE_PAUSED);
    if (ret == GST_STATE_CHANGE_FAILURE) {
        // The failure comes back at once, but its message is still queued. Delivering it here lets
        // the Waiter hold the real cause before the result is judged.
        bridge->deliverQueued(); // the element's error message
    } else if (ret == GST_STATE_CHANGE_ASYNC) {
        // The loop is the timer's context: once it is gone the timer cannot fire, so the
        // references to these locals never outlive them.
        QTimer::singleShot(kPrerollTimeoutMs, &loop, [&] {
            timedOut = true;
            loop.quit();
        });
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    } else {
        // No wait is needed, for example when an early preroll has already reached PAUSED.
        waiter.prerolled = true;
    }
    waiter.loop = nullptr;
    // True only means that time did not run out; success is read from the Waiter. After the loop
    // just locals are used, since the engine may be gone.
    return !timedOut;
}

void MediaEngine::Private::throwRenderFailure(const Waiter& waiter, bool timedOut) {
    // Empties the graph before throwing, so the engine stays active and can render another file.
    // The Waiter is not marked as interrupted by this because awaitRender has already cleared the
    // member.
    emptyGraph();
    // An error reported by the graph says more than a timeout and goes first; the general state
    // change error is left for a failure that gave no reason.
    if (waiter.error)
        throw *waiter.error;
    if (timedOut)
        throw standardError(GST_CORE_ERROR, GST_CORE_ERROR_STATE_CHANGE, code::kPrerollTimeout);
    throw standardError(GST_CORE_ERROR, GST_CORE_ERROR_STATE_CHANGE,
                        errorCode(GST_CORE_ERROR, GST_CORE_ERROR_STATE_CHANGE));
}

} // namespace namido::media
