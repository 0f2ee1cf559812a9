#include "media/subtitles/SubtitleOutput.h"

#include "media/subtitles/SubtitleRelay.h"
#include "media/subtitles/VideoPathPlace.h"

#include <QtGlobal>

#include <algorithm>
#include <mutex>
#include <string>

namespace namido::media {

namespace {

// Lines about a twelfth of the picture's height: legible at the smallest
// window, not in the way full screen.
constexpr double kFontPointsPerPictureHeight = 0.065;
// Height to width of a 4:3 picture: those as wide or wider keep their letters
// a share of their height. (Exact in binary, so those keep their size to the
// last bit.)
constexpr double kHeightPerWidthOf4To3 = 0.75;
// The text renderer's own reference width, which it scales its font by.
constexpr double kRendererScaleBasis = 640.0;
constexpr int kSmallestFontPoints = 6;
constexpr const char* kFontFamily = "Sans Bold";

// Subpictures (DVD, Blu-ray, DVB) are bitmaps at the video's own size.
bool isBitmap(const GstCaps* caps) {
    if (!caps || gst_caps_is_empty(caps) || gst_caps_is_any(caps))
        return false;
    return g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(caps, 0)), "subpicture/");
}

} // namespace

struct SubtitleOutput::State {
    std::mutex mutex;
    VideoPathPlace text;
    VideoPathPlace bitmaps;
    std::shared_ptr<SubtitleCues> cues = std::make_shared<SubtitleCues>();
};

namespace {

// The first picture after a seek waits this long at most for its cue.
constexpr std::chrono::milliseconds kCueWait{300};

// The pictures entering a renderer: their size, seeks, and the first one
// after a seek, which waits for its cue.
GstPadProbeReturn onPicture(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    SubtitleCues& cues = **static_cast<std::shared_ptr<SubtitleCues>*>(data);
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
        cues.waitForCues(GST_BUFFER_PTS(GST_PAD_PROBE_INFO_BUFFER(info)), kCueWait);
        return GST_PAD_PROBE_OK;
    }
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    switch (GST_EVENT_TYPE(event)) {
    case GST_EVENT_CAPS:
        if (const ElementPtr renderer{gst_pad_get_parent_element(pad)})
            fitFontToPicture(renderer.get(), event, subtitleFontPoints);
        break;
    case GST_EVENT_FLUSH_START:
        cues.pictureFlushing(true);
        break;
    case GST_EVENT_FLUSH_STOP:
        cues.pictureFlushing(false);
        break;
    default:
        break;
    }
    return GST_PAD_PROBE_OK;
}

void deleteCues(gpointer data) {
    delete static_cast<std::shared_ptr<SubtitleCues>*>(data);
}

ElementPtr makeRenderer(const char* name, const std::shared_ptr<SubtitleCues>& cues) {
    GstElement* element = gst_element_factory_make("subtitleoverlay", name);
    if (!element)
        return {};
    ElementPtr renderer(GST_ELEMENT(gst_object_ref_sink(element)));
    const PadPtr video(gst_element_get_static_pad(renderer.get(), "video_sink"));
    gst_pad_add_probe(video.get(),
                      GstPadProbeType(GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM |
                                      GST_PAD_PROBE_TYPE_EVENT_FLUSH | GST_PAD_PROBE_TYPE_BUFFER),
                      onPicture, new std::shared_ptr<SubtitleCues>(cues), deleteCues);
    return renderer;
}

void linkRelay(GstPad* relaySrc, GstElement* renderer, SubtitleCues& cues) {
    const PadPtr input(gst_element_get_static_pad(renderer, "subtitle_sink"));
    const PadPtr current(gst_pad_get_peer(relaySrc));
    if (current.get() == input.get())
        return;
    if (current)
        gst_pad_unlink(relaySrc, current.get());
    // The relay is in playsink's text bin, the renderer in the video path.
    cues.setActive(gst_pad_link_full(relaySrc, input.get(), GST_PAD_LINK_CHECK_NOTHING) ==
                   GST_PAD_LINK_OK);
}

// Called by the relay (streaming thread) when the stream's kind is known.
void connectRelay(const std::shared_ptr<SubtitleOutput::State>& state, GstPad* relaySrc,
                  const GstCaps* caps) {
    std::unique_lock lock(state->mutex);
    VideoPathPlace& place = isBitmap(caps) ? state->bitmaps : state->text;
    if (place.inserted) {
        linkRelay(relaySrc, place.renderer.get(), *state->cues);
        return;
    }
    if (!place.renderer)
        place.renderer =
            makeRenderer(&place == &state->text ? "textsubtitles" : "bitmapsubtitles", state->cues);
    if (!place.renderer)
        return;
    lock.unlock();
    const std::shared_ptr<GstPad> src(GST_PAD(gst_object_ref(relaySrc)), gst_object_unref);
    insertWhenIdle(state, state->mutex, place, [state, &place, src] {
        linkRelay(src.get(), place.renderer.get(), *state->cues);
    });
}

} // namespace

SubtitleOutput::SubtitleOutput(GstElement* scaler, GstElement* textPlace)
    : state_(std::make_shared<State>()), second_(textPlace, inputs_) {
    state_->text.next.reset(GST_ELEMENT(gst_object_ref(textPlace)));
    state_->bitmaps.next.reset(GST_ELEMENT(gst_object_ref(scaler)));
    const std::weak_ptr<State> weak = state_;
    relay_.reset(GST_ELEMENT(gst_object_ref_sink(newSubtitleRelay(
        [weak](GstPad* relaySrc, const GstCaps* caps) {
            if (const std::shared_ptr<State> state = weak.lock())
                connectRelay(state, relaySrc, caps);
        },
        state_->cues))));
}

SubtitleOutput::~SubtitleOutput() = default;

void SubtitleOutput::switchTo(GstPad* input) {
    SubtitleInputs::Stream stream = inputs_.streamOf(input);
    switchSubtitleRelay(relay_.get(),
                        std::make_unique<SubtitleSwitch>(SubtitleSwitch{
                            stream.streamId, std::move(stream.caps), std::move(stream.cues)}));
}

void SubtitleOutput::setHidden(bool hidden) {
    setSubtitleRelayHidden(relay_.get(), hidden);
}

bool SubtitleOutput::showing() const {
    const PadPtr relaySrc(gst_element_get_static_pad(relay_.get(), "src"));
    return gst_pad_is_linked(relaySrc.get());
}

void SubtitleOutput::reset() {
    setSubtitleRelayHidden(relay_.get(), false);
    switchSubtitleRelay(relay_.get(), nullptr);
    const std::lock_guard lock(state_->mutex);
    const PadPtr relaySrc(gst_element_get_static_pad(relay_.get(), "src"));
    if (const PadPtr peer{gst_pad_get_peer(relaySrc.get())})
        gst_pad_unlink(relaySrc.get(), peer.get());
    takeOut(state_->text);
    takeOut(state_->bitmaps);
    state_->cues->restart();
    second_.reset();
    inputs_.clear();
}

void fitFontToPicture(GstElement* renderer, GstEvent* capsEvent, int (*points)(int, int)) {
    GstCaps* caps = nullptr;
    gst_event_parse_caps(capsEvent, &caps);
    int width = 0;
    int height = 0;
    const GstStructure* s =
        caps && !gst_caps_is_empty(caps) ? gst_caps_get_structure(caps, 0) : nullptr;
    if (!s || !gst_structure_get_int(s, "width", &width) ||
        !gst_structure_get_int(s, "height", &height))
        return;
    const std::string font = subtitleFontDescription(points(width, height));
    g_object_set(renderer, "font-desc", font.c_str(), nullptr);
}

std::string subtitleFontDescription(int points) {
    return std::string(kFontFamily) + ' ' + std::to_string(points);
}

int subtitleFontPoints(int pictureWidth, int pictureHeight) {
    if (pictureWidth <= 0 || pictureHeight <= 0)
        return kSmallestFontPoints;
    // A picture narrower than the narrowest usual landscape one (upright, as
    // a phone films) gets the letters of that shape at its width: sized from
    // its height, they would wrap a line of usual length into more lines
    // than the picture holds.
    const double height = std::min(double(pictureHeight), pictureWidth * kHeightPerWidthOf4To3);
    const double points = kFontPointsPerPictureHeight * height * kRendererScaleBasis / pictureWidth;
    return std::max(kSmallestFontPoints, qRound(points));
}

} // namespace namido::media
