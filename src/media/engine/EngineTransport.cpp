// State, run, pause, stop, positions and rate.
#include "media/engine/EngineErrors.h"
#include "media/engine/EnginePrivate.h"

namespace namido::media {

namespace {

constexpr double kUnitsPerSecond = 1e7;

} // namespace

// The state last asked for: a flushing seek or a pause on the way is not a
// change of the state the caller set.
GstState MediaEngine::Private::targetState() const {
    GST_OBJECT_LOCK(playbin());
    const GstState target = GST_STATE_TARGET(playbin());
    GST_OBJECT_UNLOCK(playbin());
    return target;
}

GraphState MediaEngine::state() const {
    if (!d->isActive())
        return GraphState::Uninitialised;
    switch (d->targetState()) {
    case GST_STATE_PLAYING:
        return GraphState::Playing;
    case GST_STATE_PAUSED:
        return d->stopped ? GraphState::Stopped : GraphState::Paused;
    default:
        return GraphState::Stopped;
    }
}

// A refused change throws the message the refusing element posted; the bus
// call carrying it is already queued when set_state returns.
void MediaEngine::Private::changeState(GstState state) {
    if (gst_element_set_state(playbin(), state) != GST_STATE_CHANGE_FAILURE)
        return;
    Waiter collect;
    waiter = &collect;
    bridge->deliverQueued();
    if (waiter == &collect)
        waiter = nullptr;
    if (collect.error)
        throw *collect.error;
    throw standardError(GST_CORE_ERROR, GST_CORE_ERROR_STATE_CHANGE,
                        errorCode(GST_CORE_ERROR, GST_CORE_ERROR_STATE_CHANGE));
}

void MediaEngine::run() {
    if (!d->isActive())
        throw standardError(GST_CORE_ERROR, GST_CORE_ERROR_STATE_CHANGE, code::kEngineInactive);
    d->pauseRequested = false;
    d->frameRefresh.stop();
    d->changeState(GST_STATE_PLAYING);
    d->stopped = false;
}

void MediaEngine::pause() {
    if (!d->isActive())
        throw standardError(GST_CORE_ERROR, GST_CORE_ERROR_STATE_CHANGE, code::kEngineInactive);
    const GstStateChangeReturn ret = gst_element_set_state(d->playbin(), GST_STATE_PAUSED);
    if (ret == GST_STATE_CHANGE_FAILURE)
        d->changeState(GST_STATE_PAUSED); // collects and throws the error
    d->stopped = false;
    d->pauseRequested = true;
    if (ret != GST_STATE_CHANGE_ASYNC)
        d->completePauseLater();
}

// The pause completed at once (nothing to preroll, or at the end of the
// stream): reported from the event loop like every other completion.
void MediaEngine::Private::completePauseLater() {
    bridge->post([this] {
        if (pauseRequested && targetState() == GST_STATE_PAUSED) {
            pauseRequested = false;
            emit q->graphPaused();
        }
    });
}

void MediaEngine::stop() {
    if (!d->isActive())
        return; // nothing to stop
    d->pauseRequested = false;
    if (!d->rendered) {
        d->changeState(GST_STATE_NULL);
        return;
    }
    // Stopped keeps the graph prerolled, so that the duration and the position
    // stay readable and the picture stays, as the caller expects of a stop.
    d->changeState(GST_STATE_PAUSED);
    d->stopped = true;
}

qint64 MediaEngine::duration() const {
    return d->knownDuration().value_or(0);
}

bool MediaEngine::isDurationUnknown() const {
    return d->rendered && !d->knownDuration();
}

// GStreamer's length, else the estimate, else where the medium ended when it
// played to its end.
std::optional<qint64> MediaEngine::Private::knownDuration() const {
    gint64 ns = 0;
    if (!rendered)
        return std::nullopt;
    if (gst_element_query_duration(playbin(), GST_FORMAT_TIME, &ns) && ns >= 0)
        return ns / kNanosecondsPerUnit;
    if (const qint64 estimate = estimatedDuration(); estimate > 0)
        return estimate;
    return endedAt;
}

// A medium whose length GStreamer cannot tell (a short MPEG transport
// stream) has it once it has been played to its end without a stop position
// (a stop set by a seek ends it early).
void MediaEngine::Private::noteEnd() {
    if (!rendered || stopPosition || segmentRate < 0 || knownDuration())
        return;
    if (const std::optional<qint64> at = queryPosition(); at && *at > 0)
        endedAt = at;
}

// A stream without an index or header (an MP3 without a VBR header) has no
// duration until its parser has seen enough of it; until then the size and the
// bit rate give it (the average so far, else the nominal one).
qint64 MediaEngine::Private::estimatedDuration() const {
    gint64 bytes = 0;
    guint bitrate = 0;
    const TagListPtr all = streamTags(playbin(), tags.get());
    if (!gst_tag_list_get_uint(all.get(), GST_TAG_BITRATE, &bitrate))
        gst_tag_list_get_uint(all.get(), GST_TAG_NOMINAL_BITRATE, &bitrate);
    if (bitrate == 0 || !gst_element_query_duration(playbin(), GST_FORMAT_BYTES, &bytes) ||
        bytes <= 0)
        return 0;
    return static_cast<qint64>(bytes * 8.0 / bitrate * kUnitsPerSecond);
}

std::optional<qint64> MediaEngine::Private::queryPosition() {
    gint64 ns = 0;
    if (!rendered || !gst_element_query_position(playbin(), GST_FORMAT_TIME, &ns) || ns < 0)
        return std::nullopt;
    lastPosition = ns / kNanosecondsPerUnit;
    return lastPosition;
}

std::optional<qint64> MediaEngine::Private::knownPosition() {
    if (seekTarget)
        return seekTarget;
    if (const std::optional<qint64> now = queryPosition())
        return now;
    return lastPosition;
}

qint64 MediaEngine::currentPosition() const {
    return d->queryPosition().value_or(0);
}

qint64 MediaEngine::stopPosition() const {
    return d->stopPosition ? *d->stopPosition : duration();
}

// In DVD mode the navigator's own commands move the position; the requests
// made of any medium (a rewind, a rate, a repaint) would seek in a still menu.
// While a part repeats, a seek within it keeps its end as the segment's stop
// (the repeat goes on from there); one outside ends the repeat.
bool MediaEngine::Private::seek(double seekRate, qint64 position, std::optional<qint64> stop) {
    if (!rendered || mode == GraphMode::Dvd)
        return false;
    auto flags = GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
    if (repeatPart && !repeatPart->holds(position))
        endRepeat();
    if (repeatPart) {
        flags = GstSeekFlags(flags | GST_SEEK_FLAG_SEGMENT);
        stop = repeatPart->to;
    }
    const double playable = playableRate(seekRate);
    position = withinLastFrame(std::max<qint64>(position, 0));
    if (!gst_element_seek(playbin(), playable, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET,
                          position * kNanosecondsPerUnit,
                          stop ? GST_SEEK_TYPE_SET : GST_SEEK_TYPE_NONE,
                          stop ? *stop * kNanosecondsPerUnit : GST_CLOCK_TIME_NONE))
        return false;
    segmentRate = playable;
    seekTarget = position;
    segmentEndsInDone = repeatPart.has_value();
    // The flush ends any step on its way.
    stepping = false;
    forwardStepsWaiting = 0;
    return true;
}

// At the length itself no frame is left to show: the picture would stay
// where it was, paused, and a step would start from that stale frame (or,
// forwards, from the end of the stream, which the sinks refuse). A seek there
// (a key's past the end, the seek bar's End) lands on the last frame instead.
qint64 MediaEngine::Private::withinLastFrame(qint64 position) const {
    const std::optional<qint64> length = knownDuration();
    if (!frameDuration || !length || *length <= *frameDuration)
        return position;
    return std::min(position, *length - *frameDuration);
}

void MediaEngine::setPositions(qint64 current, std::optional<qint64> stop) {
    if (d->seek(d->rate, current, stop) && stop)
        d->stopPosition = *stop;
}

std::optional<qint64> MediaEngine::seekBy(qint64 delta) {
    if (!d->rendered || d->mode == GraphMode::Dvd)
        return std::nullopt;
    const std::optional<qint64> from = d->knownPosition();
    if (!from)
        return std::nullopt;
    const qint64 length = duration();
    qint64 target = std::max<qint64>(*from + delta, 0);
    if (length > 0)
        target = std::min(target, length);
    if (!d->seek(d->rate, target, std::nullopt))
        return std::nullopt;
    return d->seekTarget;
}

std::optional<qint64> MediaEngine::frameDuration() const {
    return d->frameDuration;
}

// Backwards, a step is an accurate seek: the decoder starts at the key frame
// before the place and shows the frame that runs across it. The place is the
// frame's own time where the decoder has seen it (FrameTimes.h); otherwise,
// going back into the group of pictures before, a quarter of a frame into
// where it should begin, so that a time the container rounded still falls in
// it. The sound is sought with the picture.
std::optional<MediaEngine::Private::FrameStep>
MediaEngine::Private::frameBefore(GstClockTime shown) const {
    if (const std::optional<GstClockTime> known = graph.frameTimes->before(shown))
        return FrameStep{*known, *known};
    const GstClockTime frame = GstClockTime(*frameDuration) * kNanosecondsPerUnit;
    if (shown < frame)
        return std::nullopt;
    return FrameStep{shown - frame, shown - frame + frame / 4};
}

// Forwards, the video sink takes the next frame waiting in front of it, at
// once (a seek would decode the group of pictures up to it again). The sound
// stays where it was while paused; playing on, the audio sink drops what lies
// before the picture's time, so both go on from the picture.
void MediaEngine::Private::sendFrameStep() {
    stepping = true;
    gst_element_send_event(playbin(), gst_event_new_step(GST_FORMAT_BUFFERS, 1, 1.0, TRUE, FALSE));
}

bool MediaEngine::stepFrame(bool forwards) {
    if (!d->rendered || d->mode == GraphMode::Dvd || !d->frameDuration || !d->graph.frames ||
        d->targetState() == GST_STATE_PLAYING)
        return false;
    const GstClockTime newest = d->frameStepFrom.value_or(d->graph.frames->newestTime());
    if (!GST_CLOCK_TIME_IS_VALID(newest))
        return false;
    const GstClockTime shown = d->graph.frameTimes->ownTime(newest);
    const qint64 frame = *d->frameDuration;
    if (forwards) {
        // The frame shown is the last when the next would end past the length.
        if (qint64(shown / kNanosecondsPerUnit) + 2 * frame > duration())
            return false;
        d->frameStepFrom = d->graph.frameTimes->after(shown).value_or(
            shown + GstClockTime(frame) * kNanosecondsPerUnit);
        if (d->stepping)
            ++d->forwardStepsWaiting;
        else
            d->sendFrameStep();
        return true;
    }
    const std::optional<Private::FrameStep> step = d->frameBefore(shown);
    // In the engine's units, rounded up: never before the frame's beginning.
    if (!step ||
        !d->seek(d->rate, qint64((step->seekTo + kNanosecondsPerUnit - 1) / kNanosecondsPerUnit),
                 std::nullopt))
        return false;
    d->frameStepFrom = step->frame;
    return true;
}

bool MediaEngine::isSeeking() const {
    return d->seekTarget.has_value() || d->stepping;
}

double MediaEngine::rate() const {
    return d->rate;
}

// Asked of the video output, not remembered: a DVD's navigator starts a new
// segment at each title and may do so at a chapter. (The audio output's
// segment always has rate 1: scaletempo stretches the sound itself.)
double MediaEngine::playbackRate() const {
    if (!d->rendered)
        return 1.0;
    GstElement* sink = nullptr;
    g_object_get(d->playbin(), "video-sink", &sink, nullptr);
    const ElementPtr videoSink(sink);
    GstQuery* query = gst_query_new_segment(GST_FORMAT_TIME);
    double rate = d->segmentRate;
    if (videoSink && gst_element_query(videoSink.get(), query))
        gst_query_parse_segment(query, &rate, nullptr, nullptr, nullptr);
    gst_query_unref(query);
    return rate;
}

// A knob sets the rate on every mouse move, and each new rate is a flushing
// seek: the first change is applied at once, those following it within a
// short interval together once the interval is over.
void MediaEngine::setRate(double rate) {
    d->rate = rate;
    if (d->rateChange.isActive())
        return;
    d->applyRate();
    d->rateChange.start();
}

// The rate is a property of the segment: a seek from where the picture
// stands, which a rate change never moves. While nothing tells where that is,
// the change waits for the next interval. A DVD's rate is the navigator's.
void MediaEngine::Private::applyRate() {
    if (!rendered || mode == GraphMode::Dvd || playableRate(rate) == segmentRate)
        return;
    if (const std::optional<qint64> from = knownPosition())
        seek(rate, *from, std::nullopt);
    else
        rateChange.start();
}

void MediaEngine::Private::scheduleFrameRefresh() {
    if (rendered && targetState() != GST_STATE_PLAYING)
        frameRefresh.start();
}

// Shows the paused picture again through the whole video path: a flushing seek
// to where it stands prerolls the same frame anew.
void MediaEngine::Private::refreshFrame() {
    if (!rendered || targetState() == GST_STATE_PLAYING)
        return;
    if (const std::optional<qint64> at = knownPosition())
        seek(rate, *at, std::nullopt);
}

} // namespace namido::media
