// A file prerolled while the program's window is being made. The first file
// named on the command line would otherwise start to open only once the
// window has been built and shown; its typefinding, demuxing and first
// decoded frame now run in GStreamer's threads meanwhile. The window still
// opens it through its queue as ever: activation takes the early graph, and
// renderFile of the same file waits for its preroll rather than starting one.
#include "media/engine/EnginePrivate.h"

namespace namido::media {

void MediaEngine::prepareFile(const QString& path, bool withFrameGrabber) {
    if (d->isActive() || d->earlyGraph || d->mode != GraphMode::Normal)
        return;
    const QByteArray uri = fileUri(path);
    if (uri.isEmpty())
        return;
    d->collecting = true;
    d->createGraph(withFrameGrabber);
    g_object_set(d->playbin(), "uri", uri.constData(), nullptr);
    d->useSubtitleFile(path, QString()); // the one beside it; renderFile checks
    if (d->graph.frames)
        d->graph.frames->followWindowSize();
    // A refusal posts its error, which is kept back with the rest.
    gst_element_set_state(d->playbin(), GST_STATE_PAUSED);
    d->earlyGraph = Private::EarlyGraph{std::move(d->graph), std::move(d->bridge)};
    d->graph = Graph();
    d->early = uri;
}

void MediaEngine::Private::route(GstMessage* message, bool caughtOnly) {
    if (collecting) {
        collected.emplace_back(caughtOnly, MessagePtr(gst_message_ref(message)));
        return;
    }
    if (caughtOnly)
        onCaughtError(message);
    else
        onMessage(message);
}

bool MediaEngine::Private::takeEarlyPreroll(const QByteArray& uri) {
    if (early.isEmpty() || early != uri)
        return false;
    early.clear();
    return true;
}

void MediaEngine::Private::replayCollected() {
    if (!collecting)
        return;
    collecting = false;
    const auto messages = std::exchange(collected, {});
    for (const auto& [caughtOnly, message] : messages)
        route(message.get(), caughtOnly);
    if (const std::optional<NativeVideo> video = std::exchange(collectedVideo, std::nullopt))
        setNativeVideo(*video);
}

void MediaEngine::Private::forgetEarlyPreroll() {
    early.clear();
    collecting = false;
    collected.clear();
    collectedVideo.reset();
}

// Never taken: down to NULL before the bridge and the sink go (as
// releaseGraph does for the active graph).
void MediaEngine::Private::discardEarlyGraph() {
    if (!earlyGraph)
        return;
    shutDownGraph(earlyGraph->graph.playbin.get());
    earlyGraph->bridge.reset();
    earlyGraph->graph.frames.reset();
    earlyGraph->graph.grabber.reset();
    earlyGraph->graph.playbin.reset();
    earlyGraph.reset();
    forgetEarlyPreroll();
}

} // namespace namido::media
