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
        onEnd();
        break;
    case GST_MESSAGE_TAG:
        onTags(message);
        break;
    case GST_MESSAGE_TOC:
        onToc(message);
        break;
    case GST_MESSAGE_SEGMENT_DONE:
        onSegmentDone(message);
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
    // A stream chosen meanwhile prerolls anew: the pipeline settles after it.
    if (!stepping && switchQueuedAudio())
        return;
    if (pauseRequested && targetState() == GST_STATE_PAUSED) {
        pauseRequested = false;
        emit q->graphPaused();
    }
    emit q->positionSettled();
}

// A file cut short while it plays (truncated on disk) ends where its data
// ends, and GStreamer says nothing of it: its source takes the end of the
// file for the end of the stream, and a seek into the part that is gone
// lands on that end at once. Such an end is the failure it is, reported as
// GStreamer words a failed read, not the end of the medium.
void MediaEngine::Private::onEnd() {
    if (!rendered)
        return;
    if (mode == GraphMode::Normal && wasCutShort()) {
        if (!playbackFailed) {
            playbackFailed = true;
            emit q->playbackError(
                standardError(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_READ,
                              errorCode(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_READ))
                    .message());
        }
        return;
    }
    noteEnd();
    emit q->graphComplete();
}

bool MediaEngine::Private::wasCutShort() const {
    if (!renderedFile)
        return false;
    const std::optional<FileOnDisk> now = fileOnDisk(renderedPath);
    return now && now->device == renderedFile->device && now->inode == renderedFile->inode &&
           now->size < renderedFile->size;
}

namespace {

void mergeInto(TagListPtr& into, const GstTagList* incoming) {
    into.reset(into ? gst_tag_list_merge(into.get(), incoming, GST_TAG_MERGE_KEEP)
                    : gst_tag_list_copy(incoming));
}

} // namespace

// Every tag posted, and apart from them the container's own: the medium's
// title is not an audio track's.
void MediaEngine::Private::onTags(GstMessage* message) {
    GstTagList* raw = nullptr;
    gst_message_parse_tag(message, &raw);
    const TagListPtr incoming(raw);
    if (gst_tag_list_get_scope(incoming.get()) == GST_TAG_SCOPE_GLOBAL)
        mergeInto(containerTags, incoming.get());
    mergeInto(tags, incoming.get());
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
