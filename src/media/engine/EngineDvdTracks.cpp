// A DVD's audio and subpicture streams and its camera angles.
//
// What GStreamer 1.22's rsndvdbin offers, and what this file relies on:
// - the navigator's demuxer makes a pad for every audio and subpicture stream
//   of the title set, each with its language tag, and joins them in
//   selectors of its own ("audioselect", "subpselect") that pass one on to
//   playbin: playbin sees one audio and one subpicture stream. The
//   navigator picks the stream by a "select-pad" event to the selector, at
//   the start of a title (its own choice: the disc's, the desktop's
//   language). Setting the selector's active pad plays another at once; the
//   selectors drop what they do not pass on, so a subpicture stream chosen
//   shows from its next subpicture on.
// - subpictures are shown in full or, while the disc's "display" is off
//   (the usual start), only those the disc forces (menus, a film's foreign
//   lines): the navigator tells the subpicture renderer by a
//   "dvd-set-subpicture-track" event with "forced-only". There is no command
//   to change it: the event is written here, on the way to the renderer.
// - angles: the navigation query "angles" gives the current one and their
//   number; the commands "next angle" and "previous angle" step through them
//   (none goes to an angle by its number).
#include "media/engine/EnginePrivate.h"
#include "media/pipeline/PlayStreams.h"

#include <gst/video/navigation.h>

#include <atomic>
#include <cstring>

namespace namido::media {

namespace {

const char* selectorName(PlayKind kind) {
    return kind == PlayKind::Audio ? "audioselect" : "subpselect";
}

ElementPtr dvdSelector(GstElement* playbin, PlayKind kind) {
    return ElementPtr(gst_bin_get_by_name(GST_BIN(playbin), selectorName(kind)));
}

// The selector's inputs in the order the demuxer made them (an element
// lists its pads as they were added): the streams' own order on the disc.
std::vector<PadPtr> inputsOf(GstElement* selector) {
    std::vector<PadPtr> inputs;
    GstIterator* pads = gst_element_iterate_sink_pads(selector);
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(pads, &item) == GST_ITERATOR_OK) {
        inputs.emplace_back(GST_PAD(g_value_dup_object(&item)));
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(pads);
    return inputs;
}

int activeInput(GstElement* selector, const std::vector<PadPtr>& inputs) {
    GstPad* raw = nullptr;
    g_object_get(selector, "active-pad", &raw, nullptr);
    const PadPtr active(raw);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        if (inputs[i].get() == active.get())
            return int(i);
    }
    return -1;
}

bool isDvdEvent(GstEvent* event, const char* name) {
    const GstStructure* s = gst_event_get_structure(event);
    return s && gst_structure_has_name(s, "application/x-gst-dvd") &&
           g_strcmp0(gst_structure_get_string(s, "event"), name) == 0;
}

// While the user's choice stands, the navigator's own at the start of a
// title does not undo it.
GstPadProbeReturn keepTheChoice(GstPad* /*pad*/, GstPadProbeInfo* info, gpointer data) {
    const auto* chosen = static_cast<std::atomic<bool>*>(data);
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (chosen->load() && GST_EVENT_TYPE(event) == GST_EVENT_CUSTOM_DOWNSTREAM &&
        isDvdEvent(event, "select-pad"))
        return GST_PAD_PROBE_DROP;
    return GST_PAD_PROBE_OK;
}

GstEvent* forcedOnlyEvent(bool forcedOnly) {
    return gst_event_new_custom(GST_EVENT_CUSTOM_DOWNSTREAM,
                                gst_structure_new("application/x-gst-dvd", "event", G_TYPE_STRING,
                                                  "dvd-set-subpicture-track", "forced-only",
                                                  G_TYPE_BOOLEAN, gboolean(forcedOnly), nullptr));
}

// On the way from the subpicture selector to the renderer: the navigator's
// display switch, as the user set it, and told at the next subpicture when
// the user has just changed it.
GstPadProbeReturn onSubpictures(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    auto* display = static_cast<DvdSubpictureDisplay*>(data);
    const int choice = display->choice.load();
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
        if (choice != DvdSubpictureDisplay::kNavigator && display->changed.exchange(false))
            gst_pad_push_event(pad, forcedOnlyEvent(choice == DvdSubpictureDisplay::kOff));
        return GST_PAD_PROBE_OK;
    }
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) != GST_EVENT_CUSTOM_DOWNSTREAM ||
        !isDvdEvent(event, "dvd-set-subpicture-track"))
        return GST_PAD_PROBE_OK;
    gboolean forcedOnly = TRUE;
    gst_structure_get_boolean(gst_event_get_structure(event), "forced-only", &forcedOnly);
    display->navigatorShows = !forcedOnly;
    if (choice == DvdSubpictureDisplay::kNavigator)
        return GST_PAD_PROBE_OK;
    gst_event_unref(event);
    GST_PAD_PROBE_INFO_DATA(info) = forcedOnlyEvent(choice == DvdSubpictureDisplay::kOff);
    return GST_PAD_PROBE_OK;
}

void watchSubpictureDisplay(GstElement* playbin, DvdSubpictureDisplay* display) {
    const ElementPtr queue(gst_bin_get_by_name(GST_BIN(playbin), "spu_q"));
    const PadPtr out(queue ? gst_element_get_static_pad(queue.get(), "src") : nullptr);
    if (out)
        gst_pad_add_probe(
            out.get(),
            GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
            onSubpictures, display, nullptr);
}

std::optional<std::pair<unsigned, unsigned>> anglesOf(GstElement* playbin) {
    GstQuery* query = gst_navigation_query_new_angles();
    guint current = 0;
    guint count = 0;
    const bool answered = gst_element_query(playbin, query) &&
                          gst_navigation_query_parse_angles(query, &current, &count);
    gst_query_unref(query);
    if (!answered)
        return std::nullopt;
    return std::pair{current, count};
}

} // namespace

void MediaEngine::Private::readDvdStreams(MediaStreams& streams,
                                          std::vector<TrackState::SubtitleSource>& sources) {
    if (!dvdTracks.watched) {
        dvdTracks.watched = true;
        watchSubpictureDisplay(playbin(), &dvdTracks.display);
    }
    for (const PlayKind kind : {PlayKind::Audio, PlayKind::Text}) {
        const ElementPtr selector = dvdSelector(playbin(), kind);
        if (!selector)
            continue;
        const std::vector<PadPtr> inputs = inputsOf(selector.get());
        std::atomic<bool>& chosen =
            kind == PlayKind::Audio ? dvdTracks.audioChosen : dvdTracks.subpictureChosen;
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            if (dvdTracks.guarded.insert(inputs[i].get()).second)
                gst_pad_add_probe(inputs[i].get(), GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM,
                                  keepTheChoice, &chosen, nullptr);
            PlayStream stream = describeStreamAt(inputs[i].get(), kind);
            MediaStream entry;
            entry.language = stream.language;
            entry.channels = stream.channels;
            if (kind == PlayKind::Audio) {
                entry.codec = stream.codec;
                streams.audio.append(entry);
            } else {
                entry.bitmap = true;
                sources.push_back({int(i), int(i), {}});
                streams.subtitles.append(entry);
            }
        }
        const int active = activeInput(selector.get(), inputs);
        if (kind == PlayKind::Audio)
            streams.audioPlaying = active;
        else if (dvdSubpicturesShown())
            streams.subtitleShown = active;
    }
    if (const auto angles = anglesOf(playbin())) {
        streams.angle = int(angles->first);
        streams.angles = int(angles->second);
    }
}

bool MediaEngine::Private::dvdSubpicturesShown() const {
    const int choice = dvdTracks.display.choice.load();
    return choice == DvdSubpictureDisplay::kNavigator ? dvdTracks.display.navigatorShows.load()
                                                      : choice == DvdSubpictureDisplay::kShown;
}

void MediaEngine::Private::selectDvdInput(PlayKind kind, int index) {
    const ElementPtr selector = dvdSelector(playbin(), kind);
    if (!selector)
        return;
    const std::vector<PadPtr> inputs = inputsOf(selector.get());
    if (index < 0 || index >= int(inputs.size()))
        return;
    (kind == PlayKind::Audio ? dvdTracks.audioChosen : dvdTracks.subpictureChosen) = true;
    // The navigator's selectors drop what they do not pass on at once
    // (sync-streams off): the new stream flows in any state.
    g_object_set(selector.get(), "active-pad", inputs[std::size_t(index)].get(), nullptr);
}

void MediaEngine::Private::showDvdSubpictures(bool shown) {
    dvdTracks.display.choice = shown ? DvdSubpictureDisplay::kShown : DvdSubpictureDisplay::kOff;
    dvdTracks.display.changed = true;
}

void MediaEngine::selectDvdAngle(int angle) {
    if (!d->dvdRendered())
        return;
    const auto angles = anglesOf(d->playbin());
    if (!angles || angle < 1 || angle > int(angles->second))
        return;
    // One step at a time: the navigator goes to no angle by its number.
    const int steps = angle - int(angles->first);
    const GstNavigationCommand command =
        steps > 0 ? GST_NAVIGATION_COMMAND_NEXT_ANGLE : GST_NAVIGATION_COMMAND_PREV_ANGLE;
    for (int i = 0; i < std::abs(steps); ++i)
        gst_navigation_send_command(GST_NAVIGATION(d->playbin()), command);
    d->readStreams();
}

void MediaEngine::Private::forgetDvdStreams() {
    dvdTracks.audioChosen = false;
    dvdTracks.subpictureChosen = false;
    dvdTracks.display.choice = DvdSubpictureDisplay::kNavigator;
    dvdTracks.display.navigatorShows = false;
    dvdTracks.display.changed = false;
    dvdTracks.watched = false;
    dvdTracks.guarded.clear();
}

} // namespace namido::media
