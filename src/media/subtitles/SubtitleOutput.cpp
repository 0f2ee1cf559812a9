#include "media/subtitles/SubtitleOutput.h"

#include "media/subtitles/SubtitleRelay.h"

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

// One place a renderer goes: in front of an element of the video path.
struct Place {
    ElementPtr next;     // the renderer goes in front of its sink pad
    ElementPtr renderer; // once made
    bool inserted = false;
};

} // namespace

struct SubtitleOutput::State {
    std::mutex mutex;
    Place text;
    Place bitmaps;
    std::shared_ptr<SubtitleCues> cues = std::make_shared<SubtitleCues>();
};

namespace {

// The first picture after a seek waits this long at most for its cue.
constexpr std::chrono::milliseconds kCueWait{300};

// The renderer follows the picture's size with its font size.
void followPictureSize(GstPad* pad, GstEvent* event) {
    GstCaps* caps = nullptr;
    gst_event_parse_caps(event, &caps);
    int width = 0;
    int height = 0;
    const GstStructure* s =
        caps && !gst_caps_is_empty(caps) ? gst_caps_get_structure(caps, 0) : nullptr;
    if (!s || !gst_structure_get_int(s, "width", &width) ||
        !gst_structure_get_int(s, "height", &height))
        return;
    const ElementPtr renderer(gst_pad_get_parent_element(pad));
    const std::string font =
        std::string(kFontFamily) + ' ' + std::to_string(subtitleFontPoints(width, height));
    if (renderer)
        g_object_set(renderer.get(), "font-desc", font.c_str(), nullptr);
}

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
        followPictureSize(pad, event);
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

// Puts a renderer between an element and the pad feeding it, in the element's
// bin; then links the relay to it.
struct Insertion {
    std::shared_ptr<SubtitleOutput::State> state;
    Place* place;
    PadPtr relaySrc;
};

void deleteInsertion(gpointer data) {
    delete static_cast<Insertion*>(data);
}

GstPadProbeReturn insertWhenIdle(GstPad* upstream, GstPadProbeInfo* /*info*/, gpointer data) {
    const auto* insertion = static_cast<Insertion*>(data);
    const std::lock_guard lock(insertion->state->mutex);
    Place& place = *insertion->place;
    const PadPtr downstream(gst_element_get_static_pad(place.next.get(), "sink"));
    const ElementPtr bin(GST_ELEMENT(gst_object_get_parent(GST_OBJECT(place.next.get()))));
    if (place.inserted || !bin || !gst_pad_is_linked(upstream))
        return GST_PAD_PROBE_REMOVE;
    GstElement* renderer = place.renderer.get();
    const PadPtr video(gst_element_get_static_pad(renderer, "video_sink"));
    const PadPtr out(gst_element_get_static_pad(renderer, "src"));
    gst_pad_unlink(upstream, downstream.get());
    gst_bin_add(GST_BIN(bin.get()), GST_ELEMENT(gst_object_ref(renderer)));
    gst_pad_link_full(upstream, video.get(), GST_PAD_LINK_CHECK_NOTHING);
    gst_pad_link_full(out.get(), downstream.get(), GST_PAD_LINK_CHECK_NOTHING);
    gst_element_sync_state_with_parent(renderer);
    place.inserted = true;
    linkRelay(insertion->relaySrc.get(), renderer, *insertion->state->cues);
    return GST_PAD_PROBE_REMOVE;
}

// Called by the relay (streaming thread) when the stream's kind is known.
void connectRelay(const std::shared_ptr<SubtitleOutput::State>& state, GstPad* relaySrc,
                  const GstCaps* caps) {
    std::unique_lock lock(state->mutex);
    Place& place = isBitmap(caps) ? state->bitmaps : state->text;
    if (place.inserted) {
        linkRelay(relaySrc, place.renderer.get(), *state->cues);
        return;
    }
    if (!place.renderer)
        place.renderer =
            makeRenderer(&place == &state->text ? "textsubtitles" : "bitmapsubtitles", state->cues);
    const PadPtr downstream(gst_element_get_static_pad(place.next.get(), "sink"));
    const PadPtr upstream(gst_pad_get_peer(downstream.get()));
    if (!place.renderer || !upstream)
        return;
    lock.unlock(); // an idle pad runs the insertion at once, in this thread
    gst_pad_add_probe(upstream.get(), GST_PAD_PROBE_TYPE_IDLE, insertWhenIdle,
                      new Insertion{state, &place, PadPtr(GST_PAD(gst_object_ref(relaySrc)))},
                      deleteInsertion);
}

void removeRenderer(Place& place) {
    if (!place.inserted)
        return;
    GstElement* renderer = place.renderer.get();
    const PadPtr video(gst_element_get_static_pad(renderer, "video_sink"));
    const PadPtr out(gst_element_get_static_pad(renderer, "src"));
    const PadPtr upstream(gst_pad_get_peer(video.get()));
    const PadPtr downstream(gst_pad_get_peer(out.get()));
    if (upstream)
        gst_pad_unlink(upstream.get(), video.get());
    if (downstream)
        gst_pad_unlink(out.get(), downstream.get());
    if (const ElementPtr bin{GST_ELEMENT(gst_object_get_parent(GST_OBJECT(renderer)))}) {
        gst_element_set_state(renderer, GST_STATE_NULL);
        gst_bin_remove(GST_BIN(bin.get()), renderer);
    }
    if (upstream && downstream)
        gst_pad_link_full(upstream.get(), downstream.get(), GST_PAD_LINK_CHECK_NOTHING);
    place.inserted = false;
    // A fresh renderer for the next file: no state of this one's stream.
    place.renderer.reset();
}

} // namespace

SubtitleOutput::SubtitleOutput(GstElement* scaler, GstElement* textPlace)
    : state_(std::make_shared<State>()) {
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

bool SubtitleOutput::showing() const {
    const PadPtr relaySrc(gst_element_get_static_pad(relay_.get(), "src"));
    return gst_pad_is_linked(relaySrc.get());
}

void SubtitleOutput::reset() {
    const std::lock_guard lock(state_->mutex);
    const PadPtr relaySrc(gst_element_get_static_pad(relay_.get(), "src"));
    if (const PadPtr peer{gst_pad_get_peer(relaySrc.get())})
        gst_pad_unlink(relaySrc.get(), peer.get());
    removeRenderer(state_->text);
    removeRenderer(state_->bitmaps);
    state_->cues->restart();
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
