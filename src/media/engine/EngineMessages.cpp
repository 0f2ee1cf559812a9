// Bus messages, handled on the UI thread.
#include "media/engine/EngineErrors.h"
#include "media/engine/EnginePrivate.h"

namespace namido::media {

void MediaEngine::Private::onMessage(GstMessage* message) {
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR:
        onError(message);
        break;
    case GST_MESSAGE_ASYNC_DONE:
        onAsyncDone();
        break;
    case GST_MESSAGE_EOS:
        if (rendered)
            emit q->graphComplete();
        break;
    case GST_MESSAGE_TAG:
        onTags(message);
        break;
    case GST_MESSAGE_LATENCY:
        gst_bin_recalculate_latency(GST_BIN(playbin()));
        break;
    case GST_MESSAGE_CLOCK_LOST:
        // A new clock is chosen on the way from PAUSED back to PLAYING.
        if (targetState() == GST_STATE_PLAYING) {
            gst_element_set_state(playbin(), GST_STATE_PAUSED);
            gst_element_set_state(playbin(), GST_STATE_PLAYING);
        }
        break;
    default:
        break;
    }
}

// The first error ends a waiting render or state change; later ones, and an
// error during playback, are reported as playbackError.
namespace {

EngineError failureOf(GstMessage* message) {
    GError* raw = nullptr;
    gst_message_parse_error(message, &raw, nullptr);
    const GErrorPtr error(raw);
    return engineError(*error);
}

} // namespace

void MediaEngine::Private::onError(GstMessage* message) {
    if (fallBackToSoftware(message))
        return;
    const EngineError failure = failureOf(message);
    if (waiter) {
        if (!waiter->error)
            waiter->error = failure;
        waiter->finish();
        return;
    }
    if (mode == GraphMode::Dvd) {
        onDvdError(message);
        return;
    }
    // An element that fails stops its stream, and the elements upstream then
    // report the stopped stream as an internal data stream error of their
    // own: the same failure, already told.
    if (playbackFailed && failure.code() == errorCode(GST_STREAM_ERROR, GST_STREAM_ERROR_FAILED))
        return;
    playbackFailed = true;
    emit q->playbackError(failure.message());
}

// decodebin drops the errors of the elements it tries while it is building the
// graph, and tries the next candidate; an error it drops is fatal only when
// nothing comes after it. A waiting render that sees neither its preroll nor
// an error on the bus within a grace period fails with the dropped error.
void MediaEngine::Private::onCaughtError(GstMessage* message) {
    // playbin turns a subtitle file's errors into warnings and plays on.
    if (!waiter || caughtError || comesFromSubtitleFile(message))
        return;
    caughtError = failureOf(message);
    caughtErrorGrace.start();
}

void MediaEngine::Private::onCaughtErrorGraceOver() {
    if (waiter && caughtError && !waiter->prerolled && !waiter->error) {
        waiter->error = caughtError;
        waiter->finish();
    }
}

// The pipeline has settled: prerolled after a render, a seek or a pause.
void MediaEngine::Private::onAsyncDone() {
    seekTarget.reset();
    if (stepping && forwardStepsWaiting > 0) {
        --forwardStepsWaiting;
        sendFrameStep();
    } else {
        stepping = false;
        frameStepFrom.reset();
    }
    if (waiter) {
        waiter->prerolled = true;
        waiter->finish();
        return;
    }
    if (pauseRequested && targetState() == GST_STATE_PAUSED) {
        pauseRequested = false;
        emit q->graphPaused();
    }
    emit q->positionSettled();
}

void MediaEngine::Private::onTags(GstMessage* message) {
    GstTagList* raw = nullptr;
    gst_message_parse_tag(message, &raw);
    TagListPtr incoming(raw);
    if (!tags) {
        tags = std::move(incoming);
        return;
    }
    TagListPtr merged(gst_tag_list_merge(tags.get(), incoming.get(), GST_TAG_MERGE_KEEP));
    tags = std::move(merged);
}

void MediaEngine::Private::setNativeVideo(const NativeVideo& video) {
    if (video.frameDuration > 0)
        frameDuration = qint64(video.frameDuration / kNanosecondsPerUnit);
    else
        frameDuration.reset();
    if (video.size == videoSize || video.size.isEmpty())
        return;
    videoSize = video.size;
    emit q->videoSizeChanged(video.size.width(), video.size.height());
}

} // namespace namido::media
