/*
 * Sets the text of a separate text renderer anew for each video picture, from the cues of a stream
 * or of a subtitle file read whole. The owner's calls only change a state under its lock; probes
 * on the renderer's pads read it in the video's thread and look up the text for the picture's own
 * time. On the way in, a picture also loses the overlay it carries, which the probe on the way out
 * puts back. The renderer is made at the first showing and stays in place when the line is hidden,
 * until reset() takes it out.
 */
#include "media/subtitles/SecondSubtitleLine.h"

#include "media/subtitles/SubtitleFileCues.h"
#include "media/subtitles/SubtitleFileSource.h"
#include "media/subtitles/SubtitleFiles.h"
#include "media/subtitles/SubtitleMarkup.h"
#include "media/subtitles/SubtitleOutput.h"
#include "media/subtitles/SubtitleText.h"
#include "media/subtitles/VideoPathPlace.h"
#include "unicode/NativePaths.h"

#include <QFile>
#include <QtGlobal>

#include <gst/video/video.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>

namespace namido::media {

namespace {

// Four fifths of the first line's letters: read at a glance above the
// picture, and no crowd for the first line below.
constexpr double kSecondLineScale = 0.8;
// The first picture after a flush waits this long at most for its cue (as
// the first line's does).
constexpr std::chrono::milliseconds kCueWait{300};

} // namespace

// The owner holds this by one shared pointer and each of the renderer's two probes by another, so
// it lives as long as the last of them. The mutex guards what the owner's calls and the video's
// thread both touch.
struct SecondSubtitleLine::State {
    std::mutex mutex;
    VideoPathPlace place;
    // Not owned: it must outlive any picture that still passes the renderer.
    SubtitleInputs* inputs = nullptr;
    // What is shown: an input's cues, or a file's, or nothing.
    PadPtr input;
    std::vector<TimedText> cues; // by start
    bool shown = false;
    gint64 delay = 0;
    // The video's side, in its thread.
    GstSegment segment{};
    // Set at the start and by each flush, and used up by the next picture even when nothing is
    // shown, so a line turned on in mid-play doesn't wait for its cue.
    bool firstPicture = true;
    // The markup last set on the renderer, so that an unchanged text isn't set again for every
    // picture.
    QString drawn;
    // The first line's pictures, kept off the renderer while it draws.
    GstVideoOverlayComposition* firstLine = nullptr;
};

namespace {

// Cues that overlap are joined, one to a line, and a cue's end is not part of it: of cues at 1-4 s
// and 3-5 s, a picture at 3.5 s gets both and one at 4 s only the second. Stopping at the first
// later start relies on the order showCues() sorts them into.
QString fileMarkupAt(const std::vector<TimedText>& cues, GstClockTime at) {
    QStringList lines;
    for (const TimedText& cue : cues) {
        if (cue.start > at)
            break;
        if (cue.end > at)
            lines.append(cue.markup);
    }
    return lines.join(QLatin1Char('\n'));
}

// The text of the picture's time, set on the renderer just before the
// picture reaches it.
void drawFor(SecondSubtitleLine::State& state, GstElement* renderer, GstBuffer* picture) {
    std::unique_lock lock(state.mutex);
    QString markup;
    // Cues are timed in the medium, so the picture's timestamp is turned into stream time. Without
    // a valid timestamp or a time segment there is no time to look up, and the text becomes empty.
    GstClockTime at =
        GST_BUFFER_PTS_IS_VALID(picture) && state.segment.format == GST_FORMAT_TIME
            ? gst_segment_to_stream_time(&state.segment, GST_FORMAT_TIME, GST_BUFFER_PTS(picture))
            : GST_CLOCK_TIME_NONE;
    const bool first = std::exchange(state.firstPicture, false);
    // A cue shown later by the delay is the one of an earlier time.
    if (GST_CLOCK_TIME_IS_VALID(at))
        at = state.delay > 0 && GstClockTime(state.delay) > at
                 ? 0
                 : GstClockTime(gint64(at) - state.delay);
    if (state.shown && GST_CLOCK_TIME_IS_VALID(at)) {
        if (state.input) {
            GstPad* input = state.input.get();
            SubtitleInputs& inputs = *state.inputs;
            // The wait may last the whole of kCueWait; holding the lock through it would block the
            // owner's calls for as long.
            lock.unlock();
            if (first)
                inputs.waitUntilArrived(input, at, kCueWait);
            markup = inputs.markupAt(input, at);
            lock.lock();
        } else {
            markup = fileMarkupAt(state.cues, at);
        }
    }
    if (markup == state.drawn)
        return;
    state.drawn = markup;
    // In the player's language, as the first line (SubtitleMarkup.h), and
    // bounded as its cues are.
    const QByteArray text =
        markup.isEmpty() ? QByteArray() : rendererTextCue(markup.toUtf8(), true, kSubtitleLanguage);
    g_object_set(renderer, "text", text.constData(), nullptr);
}

// The text renderer would copy the pictures the first line's renderer
// attached into its own composition (assrender never does), and the frame
// would carry both: they are taken off the frame on its way in and given
// back on its way out, beside the second line's own.
void holdFirstLine(SecondSubtitleLine::State& state, GstPadProbeInfo* info) {
    GstBuffer* picture = GST_PAD_PROBE_INFO_BUFFER(info);
    GstVideoOverlayCompositionMeta* meta = gst_buffer_get_video_overlay_composition_meta(picture);
    if (!meta)
        return;
    // Making the buffer writable may replace it by a copy, so the probe must pass on the new one,
    // and the overlay's meta is looked up again in it.
    picture = gst_buffer_make_writable(picture);
    GST_PAD_PROBE_INFO_DATA(info) = picture;
    meta = gst_buffer_get_video_overlay_composition_meta(picture);
    const std::lock_guard lock(state.mutex);
    // One is still held here when the picture before went in but never came out of the renderer.
    if (state.firstLine)
        gst_video_overlay_composition_unref(state.firstLine);
    // The reference is taken before the meta is removed, as the removal gives up the meta's own.
    state.firstLine = gst_video_overlay_composition_ref(meta->overlay);
    gst_buffer_remove_meta(picture, &meta->meta);
}

GstPadProbeReturn giveFirstLineBack(GstPad* /*pad*/, GstPadProbeInfo* info, gpointer data) {
    auto& state = **static_cast<std::shared_ptr<SecondSubtitleLine::State>*>(data);
    GstVideoOverlayComposition* firstLine = nullptr;
    {
        const std::lock_guard lock(state.mutex);
        // Taking it out of the state hands the reference over, so no later picture can get the
        // same overlay. The new meta takes a reference of its own, and this one is released after
        // it.
        firstLine = std::exchange(state.firstLine, nullptr);
    }
    if (!firstLine)
        return GST_PAD_PROBE_OK;
    GstBuffer* picture = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
    GST_PAD_PROBE_INFO_DATA(info) = picture;
    gst_buffer_add_video_overlay_composition_meta(picture, firstLine);
    gst_video_overlay_composition_unref(firstLine);
    return GST_PAD_PROBE_OK;
}

GstPadProbeReturn onPicture(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    auto& state = **static_cast<std::shared_ptr<SecondSubtitleLine::State>*>(data);
    const ElementPtr renderer(gst_pad_get_parent_element(pad));
    if (!renderer)
        return GST_PAD_PROBE_OK;
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
        // This goes first because it may exchange the buffer; drawFor() then reads the current one
        // from the probe's info.
        holdFirstLine(state, info);
        drawFor(state, renderer.get(), GST_PAD_PROBE_INFO_BUFFER(info));
        return GST_PAD_PROBE_OK;
    }
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    switch (GST_EVENT_TYPE(event)) {
    case GST_EVENT_CAPS:
        fitFontToPicture(renderer.get(), event, secondLineFontPoints);
        break;
    case GST_EVENT_SEGMENT: {
        const std::lock_guard lock(state.mutex);
        gst_event_copy_segment(event, &state.segment);
        break;
    }
    case GST_EVENT_FLUSH_STOP: {
        const std::lock_guard lock(state.mutex);
        state.firstPicture = true;
        break;
    }
    default:
        break;
    }
    return GST_PAD_PROBE_OK;
}

void deleteState(gpointer data) {
    // Frees only the probe's own shared pointer; the state goes with the last one.
    delete static_cast<std::shared_ptr<SecondSubtitleLine::State>*>(data);
}

ElementPtr makeRenderer(const std::shared_ptr<SecondSubtitleLine::State>& state) {
    GstElement* element = gst_element_factory_make("textoverlay", "secondline");
    if (!element)
        return {};
    ElementPtr renderer(GST_ELEMENT(gst_object_ref_sink(element)));
    gst_util_set_object_arg(G_OBJECT(element), "valignment", "top");
    gst_util_set_object_arg(G_OBJECT(element), "halignment", "center");
    gst_util_set_object_arg(G_OBJECT(element), "line-alignment", "center");
    const PadPtr video(gst_element_get_static_pad(element, "video_sink"));
    // Flush events have to be asked for by their own flag, as the downstream one doesn't cover
    // them. Without it FLUSH_STOP would never reach onPicture().
    gst_pad_add_probe(video.get(),
                      GstPadProbeType(GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM |
                                      GST_PAD_PROBE_TYPE_EVENT_FLUSH | GST_PAD_PROBE_TYPE_BUFFER),
                      onPicture, new std::shared_ptr<SecondSubtitleLine::State>(state),
                      deleteState);
    const PadPtr out(gst_element_get_static_pad(element, "src"));
    gst_pad_add_probe(out.get(), GST_PAD_PROBE_TYPE_BUFFER, giveFirstLineBack,
                      new std::shared_ptr<SecondSubtitleLine::State>(state), deleteState);
    return renderer;
}

} // namespace

SecondSubtitleLine::SecondSubtitleLine(GstElement* textPlace, SubtitleInputs& inputs)
    : state_(std::make_shared<State>()) {
    state_->place.next.reset(GST_ELEMENT(gst_object_ref(textPlace)));
    state_->inputs = &inputs;
}

SecondSubtitleLine::~SecondSubtitleLine() = default;

void SecondSubtitleLine::showInput(GstPad* input) {
    {
        const std::lock_guard lock(state_->mutex);
        state_->input.reset(GST_PAD(gst_object_ref(input)));
        state_->cues.clear();
    }
    show();
}

void SecondSubtitleLine::showCues(std::vector<TimedText> cues) {
    std::sort(cues.begin(), cues.end(),
              [](const TimedText& a, const TimedText& b) { return a.start < b.start; });
    {
        const std::lock_guard lock(state_->mutex);
        // drawFor() prefers an input to the cues, so one left here would hide the file's.
        state_->input.reset();
        state_->cues = std::move(cues);
    }
    show();
}

void SecondSubtitleLine::show() {
    {
        const std::lock_guard lock(state_->mutex);
        state_->shown = true;
        // A renderer already in place or still waiting for its place serves again. If none could
        // be made, the line still counts as shown, and the next call tries again.
        if (state_->place.inserted || state_->place.renderer)
            return;
        state_->place.renderer = makeRenderer(state_);
        if (!state_->place.renderer)
            return;
    }
    // Called after the lock is released, since it is handed the same mutex, which is not
    // recursive.
    insertWhenIdle(state_, state_->mutex, state_->place, nullptr);
}

void SecondSubtitleLine::hide() {
    const std::lock_guard lock(state_->mutex);
    // The renderer stays in, and the next picture finds nothing shown and clears its text.
    state_->shown = false;
    state_->input.reset();
    state_->cues.clear();
}

bool SecondSubtitleLine::shown() const {
    const std::lock_guard lock(state_->mutex);
    return state_->shown;
}

void SecondSubtitleLine::setDelay(gint64 delay) {
    const std::lock_guard lock(state_->mutex);
    state_->delay = delay;
}

void SecondSubtitleLine::reset() {
    const std::lock_guard lock(state_->mutex);
    takeOut(state_->place);
    state_->shown = false;
    state_->input.reset();
    state_->cues.clear();
    // A zeroed segment has no time format, so no text is looked up until the new medium's segment
    // arrives. The delay is kept for the next medium.
    state_->segment = GstSegment{};
    state_->firstPicture = true;
    // A new renderer starts without text, and this must agree with it, or a first cue equal to the
    // last one drawn would be skipped.
    state_->drawn.clear();
    if (state_->firstLine)
        gst_video_overlay_composition_unref(std::exchange(state_->firstLine, nullptr));
}

std::vector<TimedText> secondLineCuesOfFile(const QString& path) {
    const std::optional<QByteArray> bytes = readSubtitleFile(NativeFromPath(path));
    if (!bytes)
        return {};
    const TimedSubtitles subtitles = subtitleFileCues(subtitleText(*bytes), isSsaFile(path));
    std::vector<TimedText> cues;
    for (std::size_t i = 0; i < subtitles.cues.size(); ++i) {
        const TimedCue& cue = subtitles.cues[i];
        TimedText text;
        // A cue at 5 s without a duration, followed by one at 8 s, ends at 8 s; as the last cue it
        // would end at 15 s. The next cue counts here even if its own markup is empty and it is
        // left out below.
        text.start = cue.start;
        // A cue without an end lasts until the next one.
        text.end = cue.duration > 0                ? cue.start + cue.duration
                   : i + 1 < subtitles.cues.size() ? subtitles.cues[i + 1].start
                                                   : cue.start + 10 * GST_SECOND;
        text.markup = cueMarkup(subtitles.caps.get(), cue.data);
        if (!text.markup.isEmpty())
            cues.push_back(std::move(text));
    }
    return cues;
}

int secondLineFontPoints(int pictureWidth, int pictureHeight) {
    // A first line of 30 points gives 24, and one of 13 gives 10 (10.4 rounded). The size never
    // falls below 1, however small the picture.
    return std::max(1, qRound(subtitleFontPoints(pictureWidth, pictureHeight) * kSecondLineScale));
}

} // namespace namido::media
