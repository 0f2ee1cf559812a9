// Hardware decoding with a fallback. GStreamer ranks the hardware decoders of
// a device it can use (VA-API) above the software ones, so playbin takes them
// by itself; but a driver may fail on a stream it claimed, or give pictures
// in a form nothing downstream takes. Such a failure opens the medium again,
// once, with software decoders only, where it stood and in the state it was
// in; the user sees no error. A second failure is reported as any other.
#include "media/engine/EngineErrors.h"
#include "media/engine/EnginePrivate.h"

namespace namido::media {

namespace {

// The element that posted the error, or a bin holding it, is a hardware decoder.
bool postedByHardwareDecoder(GstMessage* error) {
    for (GstObject* object = GST_MESSAGE_SRC(error); object; object = GST_OBJECT_PARENT(object)) {
        if (GST_IS_ELEMENT(object) && factoryClassHas(GST_ELEMENT(object), {"Decoder", "Hardware"}))
            return true;
    }
    return false;
}

} // namespace

bool MediaEngine::Private::fallBackToSoftware(GstMessage* error) {
    if (softwareDecoders || !postedByHardwareDecoder(error))
        return false;
    if (waiter) {
        if (waiter->error)
            return false;
        waiter->retrySoftware = true;
        softwareDecoders = true;
        waiter->finish();
        return true;
    }
    // A DVD's place is the navigator's: its failure is reported as ever.
    if (!rendered || mode == GraphMode::Dvd)
        return false;
    softwareDecoders = true;
    reopenWithSoftwareDecoders();
    return true;
}

// Down to NULL at once, so that the failing graph posts nothing more, then
// without hardware decoders.
void MediaEngine::Private::restartWithSoftwareDecoders() {
    shutDownGraph(playbin());
    bridge->startNewGeneration();
    softwareDecoders = true;
    setPlayFlag(playbin(), "force-sw-decoders", true);
    caughtError.reset();
    caughtErrorGrace.stop();
}

void MediaEngine::Private::reopenWithSoftwareDecoders() {
    const qint64 position = knownPosition().value_or(0);
    const bool playing = targetState() == GST_STATE_PLAYING;
    const bool wasStopped = stopped;
    const std::optional<qint64> stopAt = stopPosition;
    GCharPtr uri;
    g_object_get(playbin(), "current-uri", &uri, nullptr);
    restartWithSoftwareDecoders();
    rendered = false;
    seekTarget.reset();
    segmentRate = playableRate(rate); // the seek below sets the rate
    // The picture stays as it was until the medium is back where it stood.
    if (graph.frames)
        graph.frames->holdFrames(true);
    try {
        render(uri.get());
    } catch (const EngineError& failure) {
        // Cleared or released meanwhile: that was the caller's wish.
        if (failure.code() != code::kRenderInterrupted)
            emit q->playbackError(failure.message());
        return;
    }
    seek(rate, position, stopAt);
    // The flush of the seek is over: what comes now is from the place asked.
    if (graph.frames)
        graph.frames->holdFrames(false);
    stopped = wasStopped;
    if (playing)
        gst_element_set_state(playbin(), GST_STATE_PLAYING);
}

void MediaEngine::Private::forgetSoftwareDecoders() {
    if (!softwareDecoders)
        return;
    softwareDecoders = false;
    setPlayFlag(playbin(), "force-sw-decoders", false);
}

} // namespace namido::media
