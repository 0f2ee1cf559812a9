#include "media/subtitles/SubtitleRelay.h"

#include "media/gst/GstPtr.h"
#include "media/subtitles/DetachedWork.h"
#include "media/subtitles/SsaGlyphBound.h"
#include "media/subtitles/SsaScript.h"
#include "media/subtitles/SubtitleMarkup.h"

#include <cstring>
#include <mutex>
#include <utility>

// The relay element. Its source pad is linked straight to the renderer's
// subtitle input, across bins (the renderer belongs to the video path).
// What the cues of a text stream are, for their bound.
enum class TextCues { None, Plain, Markup };

struct NamidoSubtitleRelay {
    GstElement parent;
    GstPad* sinkpad;
    GstPad* srcpad;
    namido::media::SubtitleTarget* target;
    std::shared_ptr<namido::media::SubtitleCues>* cues;
    // For an SSA/ASS stream; shared with the bounding of an event under way.
    std::shared_ptr<const namido::media::SsaGlyphBound>* glyphBound;
    // Where the events are bounded, away from the stream's lock.
    namido::media::DetachedWork* work;
    TextCues textCues; // for a text stream
    gboolean async;
    gboolean sync;
    gint hidden; // atomic: cues are kept but not shown
    // A stream switched to, taken over at its next segment (object lock).
    namido::media::SubtitleSwitch* pendingSwitch;
    gint64 tsOffset;
};
struct NamidoSubtitleRelayClass {
    GstElementClass parent;
};

G_DEFINE_TYPE(NamidoSubtitleRelay, namido_subtitle_relay, GST_TYPE_ELEMENT)

namespace {

enum { PROP_0, PROP_ASYNC, PROP_SYNC, PROP_TS_OFFSET };

GstStaticPadTemplate sinkTemplate =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS_ANY);
GstStaticPadTemplate srcTemplate =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS_ANY);

NamidoSubtitleRelay* relayOf(GstObject* object) {
    return reinterpret_cast<NamidoSubtitleRelay*>(object);
}

void connectTo(NamidoSubtitleRelay* relay, const GstCaps* caps) {
    (*relay->target)(relay->srcpad, caps);
}

// The caps upstream can give now: a demuxer's or parser's fixed caps, seen
// through playsink's queue and synchroniser.
void connectToUpstreamCaps(NamidoSubtitleRelay* relay) {
    const namido::media::CapsPtr caps(gst_pad_peer_query_caps(relay->sinkpad, nullptr));
    if (caps && gst_caps_is_fixed(caps.get()))
        connectTo(relay, caps.get());
}

namido::media::SubtitleCues& cuesOf(NamidoSubtitleRelay* relay) {
    return **relay->cues;
}

GstClockTime endOf(GstBuffer* cue) {
    if (!GST_BUFFER_PTS_IS_VALID(cue))
        return 0;
    return GST_BUFFER_PTS(cue) + (GST_BUFFER_DURATION_IS_VALID(cue) ? GST_BUFFER_DURATION(cue) : 0);
}

gint64 offsetOf(NamidoSubtitleRelay* relay) {
    GST_OBJECT_LOCK(relay);
    const gint64 offset = relay->tsOffset;
    GST_OBJECT_UNLOCK(relay);
    return offset;
}

// A time moved by the offset; before the start, at the start.
GstClockTime shifted(GstClockTime time, gint64 offset) {
    if (!GST_CLOCK_TIME_IS_VALID(time))
        return time;
    if (offset < 0 && GstClockTime(-offset) > time)
        return 0;
    return GstClockTime(gint64(time) + offset);
}

// The cue as the renderer is to show it: its times moved by the offset (not
// the segment's running time: a cue moved later from before a seek's place
// must still fall inside the segment). Its text is shared.
GstBuffer* delayed(NamidoSubtitleRelay* relay, GstBuffer* cue) {
    const gint64 offset = offsetOf(relay);
    if (offset == 0 || !GST_BUFFER_PTS_IS_VALID(cue))
        return cue;
    const GstClockTime end = shifted(endOf(cue), offset);
    cue = gst_buffer_make_writable(cue);
    GST_BUFFER_PTS(cue) = shifted(GST_BUFFER_PTS(cue), offset);
    GST_BUFFER_DTS(cue) = shifted(GST_BUFFER_DTS(cue), offset);
    if (GST_BUFFER_DURATION_IS_VALID(cue))
        GST_BUFFER_DURATION(cue) = end - GST_BUFFER_PTS(cue);
    return cue;
}

// A cue starting after the new place cannot be what the first picture
// shows, and the renderer may hold it until the picture comes to it: its
// arrival is told before it is passed on; any other one's after.
GstFlowReturn passOn(NamidoSubtitleRelay* relay, GstBuffer* cue) {
    namido::media::SubtitleCues& cues = cuesOf(relay);
    const GstClockTime end = endOf(cue);
    const bool later = cues.startsLater(cue);
    if (later)
        cues.arrived(GST_BUFFER_PTS(cue));
    const GstFlowReturn ret = gst_pad_push(relay->srcpad, delayed(relay, cue));
    if (!later && ret == GST_FLOW_OK)
        cues.arrived(end);
    // Without a renderer, or with one that fails, the subtitles are lost and
    // the medium plays on.
    if (ret == GST_FLOW_FLUSHING || ret == GST_FLOW_EOS || ret >= GST_FLOW_OK)
        return ret;
    return GST_FLOW_OK;
}

bool isScript(const GstStructure* s) {
    return gst_structure_has_name(s, "application/x-ass") ||
           gst_structure_has_name(s, "application/x-ssa");
}

// An SSA/ASS stream's script header, its codec data.
QByteArray scriptHeader(const GstStructure* s) {
    const GValue* value = gst_structure_get_value(s, "codec_data");
    GstBuffer* data =
        value && GST_VALUE_HOLDS_BUFFER(value) ? gst_value_get_buffer(value) : nullptr;
    QByteArray header;
    GstMapInfo map;
    if (data && gst_buffer_map(data, &map, GST_MAP_READ)) {
        header = QByteArray(reinterpret_cast<const char*>(map.data), qsizetype(map.size));
        gst_buffer_unmap(data, &map);
    }
    return header;
}

// The bound for the stream's cues: an SSA/ASS stream's on what its events
// ask of libass, from its script header; a text stream's on what one cue
// carries.
void followStream(NamidoSubtitleRelay* relay, const GstCaps* caps) {
    relay->glyphBound->reset();
    relay->textCues = TextCues::None;
    const GstStructure* s =
        caps && !gst_caps_is_empty(caps) ? gst_caps_get_structure(caps, 0) : nullptr;
    if (s && gst_structure_has_name(s, "text/x-raw")) {
        relay->textCues = g_strcmp0(gst_structure_get_string(s, "format"), "pango-markup") == 0
                              ? TextCues::Markup
                              : TextCues::Plain;
        return;
    }
    if (!s || !isScript(s))
        return;
    *relay->glyphBound = std::make_shared<const namido::media::SsaGlyphBound>(scriptHeader(s));
}

// Bounding a cue of this size or less takes a moment whatever it holds:
// it is done in the streaming thread, not in a thread of its own (a script's
// thousands of events are each no larger than that).
constexpr qsizetype kEventBoundInStream = 4096;

// The cue kept within the bound (a new buffer with the same times when that
// changes its text); nothing when a flush or a state change let the stream
// go first (the cue is dropped). A larger cue is bounded away from the
// stream's lock (DetachedWork.h): the work takes as long as its text makes it.
std::optional<GstBuffer*> bounded(NamidoSubtitleRelay* relay, GstBuffer* event) {
    const std::shared_ptr<const namido::media::SsaGlyphBound> bound = *relay->glyphBound;
    const TextCues textCues = relay->textCues;
    if (!bound && textCues == TextCues::None)
        return event;
    GstMapInfo map;
    if (!gst_buffer_map(event, &map, GST_MAP_READ))
        return event;
    const QByteArray chunk(reinterpret_cast<const char*>(map.data), qsizetype(map.size));
    gst_buffer_unmap(event, &map);
    const auto work = [bound, textCues, chunk]() -> std::optional<QByteArray> {
        if (bound)
            return bound->bounded(chunk);
        return namido::media::rendererTextCue(chunk, textCues == TextCues::Markup,
                                              namido::media::kSubtitleLanguage);
    };
    const std::optional<std::optional<QByteArray>> within =
        chunk.size() <= kEventBoundInStream ? std::optional(work())
                                            : relay->work->run<std::optional<QByteArray>>(work);
    if (!within) {
        gst_buffer_unref(event);
        return std::nullopt;
    }
    const std::optional<QByteArray>& text = *within;
    if (!text)
        return event;
    GstBuffer* changed = gst_buffer_new_memdup(text->constData(), gsize(text->size()));
    gst_buffer_copy_into(changed, event, GST_BUFFER_COPY_METADATA, 0, -1);
    gst_buffer_unref(event);
    return changed;
}

// A cue not shown: the renderer hears of its time only, as a gap.
GstFlowReturn passOver(NamidoSubtitleRelay* relay, GstBuffer* cue) {
    const GstClockTime end = endOf(cue);
    if (GST_BUFFER_PTS_IS_VALID(cue))
        gst_pad_push_event(relay->srcpad,
                           gst_event_new_gap(GST_BUFFER_PTS(cue), end - GST_BUFFER_PTS(cue)));
    cuesOf(relay).arrived(end);
    gst_buffer_unref(cue);
    return GST_FLOW_OK;
}

bool isHidden(NamidoSubtitleRelay* relay) {
    return g_atomic_int_get(&relay->hidden) != 0;
}

GstFlowReturn chain(GstPad* /*pad*/, GstObject* parent, GstBuffer* buffer) {
    NamidoSubtitleRelay* relay = relayOf(parent);
    const std::optional<GstBuffer*> within = bounded(relay, buffer);
    if (!within)
        return GST_FLOW_FLUSHING;
    buffer = *within;
    cuesOf(relay).keep(buffer);
    return isHidden(relay) ? passOver(relay, buffer) : passOn(relay, buffer);
}

// The caps the renderer is given for a stream's: plain text goes on as
// markup (in its language, rendererTextCue), an SSA/ASS script's header
// declares its language; nothing when they stay as they are.
GstCaps* rendererCaps(const GstCaps* caps) {
    const GstStructure* s =
        caps && !gst_caps_is_empty(caps) ? gst_caps_get_structure(caps, 0) : nullptr;
    if (!s)
        return nullptr;
    if (gst_structure_has_name(s, "text/x-raw")) {
        if (g_strcmp0(gst_structure_get_string(s, "format"), "pango-markup") == 0)
            return nullptr;
        GstCaps* markup = gst_caps_copy(caps);
        gst_caps_set_simple(markup, "format", G_TYPE_STRING, "pango-markup", nullptr);
        return markup;
    }
    if (!isScript(s))
        return nullptr;
    const QByteArray header = scriptHeader(s);
    const QByteArray declared =
        namido::media::withScriptLanguage(header, namido::media::kSubtitleLanguage);
    if (declared == header)
        return nullptr;
    GstCaps* script = gst_caps_copy(caps);
    GstBuffer* buffer = gst_buffer_new_memdup(declared.constData(), gsize(declared.size()));
    gst_caps_set_simple(script, "codec_data", GST_TYPE_BUFFER, buffer, nullptr);
    gst_buffer_unref(buffer);
    return script;
}

// A stream switched to, at its first segment since: the renderer (or the
// renderer's kind) follows its caps, and its cues kept as they came to the
// combiner are bounded as the relay bounds its own, to be passed on again
// where they run across the segment's start.
void takeSwitch(NamidoSubtitleRelay* relay) {
    GST_OBJECT_LOCK(relay);
    const std::unique_ptr<namido::media::SubtitleSwitch> taken(
        std::exchange(relay->pendingSwitch, nullptr));
    GST_OBJECT_UNLOCK(relay);
    if (!taken)
        return;
    const GstCaps* caps = taken->caps.get();
    if (caps) {
        followStream(relay, caps);
        connectTo(relay, caps);
        const namido::media::CapsPtr forRenderer(rendererCaps(caps));
        const GstCaps* given = forRenderer ? forRenderer.get() : caps;
        const namido::media::CapsPtr current(gst_pad_get_current_caps(relay->srcpad));
        if (!current || !gst_caps_is_equal(current.get(), given))
            gst_pad_push_event(relay->srcpad, gst_event_new_caps(const_cast<GstCaps*>(given)));
    }
    namido::media::SubtitleCues& cues = cuesOf(relay);
    cues.switchStream(taken->streamId);
    for (namido::media::BufferPtr& cue : taken->cues) {
        const std::optional<GstBuffer*> within = bounded(relay, cue.release());
        if (!within)
            return; // let go by a flush
        cues.keep(*within);
        gst_buffer_unref(*within);
    }
}

// What an event tells of the stream, before it is passed on; the event to
// pass on.
GstEvent* beforeEvent(NamidoSubtitleRelay* relay, GstEvent* event) {
    switch (GST_EVENT_TYPE(event)) {
    case GST_EVENT_STREAM_START: {
        const gchar* id = nullptr;
        gst_event_parse_stream_start(event, &id);
        cuesOf(relay).streamStarted(id ? id : "");
        break;
    }
    case GST_EVENT_FLUSH_START:
        relay->work->interrupt(); // the streaming thread is let go at once
        break;
    case GST_EVENT_FLUSH_STOP:
        relay->work->resume();
        cuesOf(relay).flushed();
        break;
    case GST_EVENT_CAPS: {
        GstCaps* caps = nullptr;
        gst_event_parse_caps(event, &caps);
        followStream(relay, caps);
        connectTo(relay, caps);
        if (const namido::media::CapsPtr renderer{rendererCaps(caps)}) {
            gst_event_unref(event);
            return gst_event_new_caps(renderer.get());
        }
        break;
    }
    case GST_EVENT_SEGMENT:
        takeSwitch(relay);
        break;
    default:
        break;
    }
    return event;
}

void afterEvent(NamidoSubtitleRelay* relay, GstEventType type, const GstSegment* segment,
                GstClockTime reached) {
    namido::media::SubtitleCues& cues = cuesOf(relay);
    if (type == GST_EVENT_SEGMENT) {
        for (namido::media::BufferPtr& cue : cues.segmentStarted(*segment))
            isHidden(relay) ? passOver(relay, cue.release()) : passOn(relay, cue.release());
    } else if (type == GST_EVENT_GAP || type == GST_EVENT_EOS) {
        cues.arrived(reached);
    }
}

// The events a renderer takes for its subtitle stream. It hands any other
// serialized one (tags, the end of a stream group) on into the video path,
// where a paused picture's thread holds every pad: the subtitle stream's
// thread would wait there until the picture moves, and a flush of the
// subtitles alone (a switch of the stream shown) would wait on it in turn.
bool isForTheRenderer(GstEvent* event) {
    switch (GST_EVENT_TYPE(event)) {
    case GST_EVENT_STREAM_START:
    case GST_EVENT_CAPS:
    case GST_EVENT_SEGMENT:
    case GST_EVENT_GAP:
    case GST_EVENT_EOS:
    case GST_EVENT_FLUSH_START:
    case GST_EVENT_FLUSH_STOP:
        return true;
    default:
        return !GST_EVENT_IS_SERIALIZED(event);
    }
}

gboolean sinkEvent(GstPad* /*pad*/, GstObject* parent, GstEvent* event) {
    NamidoSubtitleRelay* relay = relayOf(parent);
    if (!isForTheRenderer(event)) {
        gst_event_unref(event);
        return TRUE;
    }
    event = beforeEvent(relay, event);
    const GstEventType type = GST_EVENT_TYPE(event);
    GstSegment segment;
    GstClockTime reached = GST_CLOCK_TIME_NONE;
    if (type == GST_EVENT_SEGMENT) {
        gst_event_copy_segment(event, &segment);
    } else if (type == GST_EVENT_GAP) {
        GstClockTime duration = GST_CLOCK_TIME_NONE;
        gst_event_parse_gap(event, &reached, &duration);
        if (GST_CLOCK_TIME_IS_VALID(duration))
            reached += duration;
    }
    // Sticky events wait on the pad for a renderer linked later. A gap tells
    // the renderer how far the subtitles have come, as it shows them.
    if (type == GST_EVENT_GAP && offsetOf(relay) != 0) {
        GstClockTime at = GST_CLOCK_TIME_NONE;
        GstClockTime duration = GST_CLOCK_TIME_NONE;
        gst_event_parse_gap(event, &at, &duration);
        gst_event_unref(event);
        event = gst_event_new_gap(shifted(at, offsetOf(relay)), duration);
    }
    gst_pad_push_event(relay->srcpad, event);
    afterEvent(relay, type, &segment, reached);
    return TRUE;
}

// What GStreamer's subtitle renderers take (those subtitleoverlay picks
// from: its own rule for a renderer), from their subtitle pads' templates.
// playbin stops decoding a subtitle stream at these caps for a text sink: a
// sink taking anything would have it decoded further (an SSA/ASS track into
// plain text), one taking the parsers' input too would leave the parsing of
// a subtitle file to the renderer's own parser.
bool isRenderer(GstElementFactory* factory) {
    const char* klass = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS);
    const char* name = gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory));
    if (std::strcmp(name, "textoverlay") == 0)
        return true;
    return klass &&
           (std::strstr(klass, "Overlay/Subtitle") || std::strstr(klass, "Overlay/SubPicture")) &&
           gst_plugin_feature_get_rank(GST_PLUGIN_FEATURE(factory)) >= GST_RANK_MARGINAL;
}

bool isSubtitlePad(const char* name) {
    for (const char* subtitle : {"subpicture", "subpicture_sink", "text", "text_sink",
                                 "subtitle_sink", "subtitle", "cc_sink"}) {
        if (std::strcmp(name, subtitle) == 0)
            return true;
    }
    return false;
}

GstCaps* renderableCaps() {
    static GstCaps* caps = [] {
        GstCaps* all = gst_caps_new_empty();
        GList* factories =
            gst_registry_get_feature_list(gst_registry_get(), GST_TYPE_ELEMENT_FACTORY);
        for (GList* item = factories; item; item = item->next) {
            auto* factory = static_cast<GstElementFactory*>(item->data);
            if (!isRenderer(factory))
                continue;
            for (const GList* t = gst_element_factory_get_static_pad_templates(factory); t;
                 t = t->next) {
                auto* templ = static_cast<GstStaticPadTemplate*>(t->data);
                if (templ->direction == GST_PAD_SINK && isSubtitlePad(templ->name_template))
                    all = gst_caps_merge(all, gst_static_caps_get(&templ->static_caps));
            }
        }
        gst_plugin_feature_list_free(factories);
        return gst_caps_simplify(all);
    }();
    return caps;
}

gboolean sinkQuery(GstPad* pad, GstObject* parent, GstQuery* query) {
    NamidoSubtitleRelay* relay = relayOf(parent);
    if (gst_pad_is_linked(relay->srcpad))
        return gst_pad_peer_query(relay->srcpad, query);
    if (GST_QUERY_TYPE(query) == GST_QUERY_CAPS) {
        GstCaps* filter = nullptr;
        gst_query_parse_caps(query, &filter);
        const namido::media::CapsPtr caps(
            filter ? gst_caps_intersect_full(filter, renderableCaps(), GST_CAPS_INTERSECT_FIRST)
                   : gst_caps_ref(renderableCaps()));
        gst_query_set_caps_result(query, caps.get());
        return TRUE;
    }
    if (GST_QUERY_TYPE(query) == GST_QUERY_ACCEPT_CAPS) {
        GstCaps* caps = nullptr;
        gst_query_parse_accept_caps(query, &caps);
        gst_query_set_accept_caps_result(query, gst_caps_is_subset(caps, renderableCaps()));
        return TRUE;
    }
    return gst_pad_query_default(pad, parent, query);
}

gboolean srcEvent(GstPad* /*pad*/, GstObject* parent, GstEvent* event) {
    return gst_pad_push_event(relayOf(parent)->sinkpad, event);
}

gboolean srcQuery(GstPad* /*pad*/, GstObject* parent, GstQuery* query) {
    return gst_pad_peer_query(relayOf(parent)->sinkpad, query);
}

// Down from PAUSED the pads are deactivated, which waits for the streaming
// thread: it is let go first, whatever event it is bounding.
GstStateChangeReturn changeState(GstElement* element, GstStateChange transition) {
    namido::media::DetachedWork& work = *reinterpret_cast<NamidoSubtitleRelay*>(element)->work;
    if (transition == GST_STATE_CHANGE_PAUSED_TO_READY)
        work.interrupt();
    else if (transition == GST_STATE_CHANGE_READY_TO_PAUSED)
        work.resume();
    const GstStateChangeReturn ret =
        GST_ELEMENT_CLASS(namido_subtitle_relay_parent_class)->change_state(element, transition);
    if (transition == GST_STATE_CHANGE_READY_TO_PAUSED && ret != GST_STATE_CHANGE_FAILURE)
        connectToUpstreamCaps(reinterpret_cast<NamidoSubtitleRelay*>(element));
    return ret;
}

void setProperty(GObject* object, guint id, const GValue* value, GParamSpec* spec) {
    auto* relay = reinterpret_cast<NamidoSubtitleRelay*>(object);
    if (id == PROP_ASYNC) {
        relay->async = g_value_get_boolean(value);
    } else if (id == PROP_SYNC) {
        relay->sync = g_value_get_boolean(value);
    } else if (id == PROP_TS_OFFSET) {
        GST_OBJECT_LOCK(relay);
        relay->tsOffset = g_value_get_int64(value);
        GST_OBJECT_UNLOCK(relay);
        cuesOf(relay).setOffset(g_value_get_int64(value));
    } else {
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
    }
}

void getProperty(GObject* object, guint id, GValue* value, GParamSpec* spec) {
    auto* relay = reinterpret_cast<NamidoSubtitleRelay*>(object);
    if (id == PROP_ASYNC)
        g_value_set_boolean(value, relay->async);
    else if (id == PROP_SYNC)
        g_value_set_boolean(value, relay->sync);
    else if (id == PROP_TS_OFFSET)
        g_value_set_int64(value, offsetOf(relay));
    else
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
}

void finalize(GObject* object) {
    delete reinterpret_cast<NamidoSubtitleRelay*>(object)->pendingSwitch;
    delete reinterpret_cast<NamidoSubtitleRelay*>(object)->target;
    delete reinterpret_cast<NamidoSubtitleRelay*>(object)->cues;
    delete reinterpret_cast<NamidoSubtitleRelay*>(object)->glyphBound;
    delete reinterpret_cast<NamidoSubtitleRelay*>(object)->work;
    G_OBJECT_CLASS(namido_subtitle_relay_parent_class)->finalize(object);
}

constexpr const char* kFactoryName = "namidosubtitlerelay";

} // namespace

static void namido_subtitle_relay_class_init(NamidoSubtitleRelayClass* klass) {
    GObjectClass* objectClass = G_OBJECT_CLASS(klass);
    objectClass->set_property = setProperty;
    objectClass->get_property = getProperty;
    objectClass->finalize = finalize;
    const auto flags = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS);
    // Asked of a text sink by playsink; the relay neither prerolls nor waits.
    g_object_class_install_property(
        objectClass, PROP_ASYNC,
        g_param_spec_boolean("async", "Async", "Kept for playsink; no effect", FALSE, flags));
    g_object_class_install_property(
        objectClass, PROP_SYNC,
        g_param_spec_boolean("sync", "Sync", "Kept for playsink; no effect", FALSE, flags));
    g_object_class_install_property(
        objectClass, PROP_TS_OFFSET,
        g_param_spec_int64("ts-offset", "Timestamp offset",
                           "How much later the subtitles are shown, in nanoseconds", G_MININT64,
                           G_MAXINT64, 0, flags));
    GstElementClass* elementClass = GST_ELEMENT_CLASS(klass);
    elementClass->change_state = changeState;
    gst_element_class_add_static_pad_template(elementClass, &sinkTemplate);
    gst_element_class_add_static_pad_template(elementClass, &srcTemplate);
    gst_element_class_set_static_metadata(
        elementClass, "Subtitle relay", "Generic",
        "Passes a subtitle stream on to the renderer in the video path", "Namido");
}

static void namido_subtitle_relay_init(NamidoSubtitleRelay* relay) {
    relay->sinkpad = gst_pad_new_from_static_template(&sinkTemplate, "sink");
    gst_pad_set_chain_function(relay->sinkpad, chain);
    gst_pad_set_event_function(relay->sinkpad, sinkEvent);
    gst_pad_set_query_function(relay->sinkpad, sinkQuery);
    gst_element_add_pad(GST_ELEMENT(relay), relay->sinkpad);
    relay->srcpad = gst_pad_new_from_static_template(&srcTemplate, "src");
    gst_pad_set_event_function(relay->srcpad, srcEvent);
    gst_pad_set_query_function(relay->srcpad, srcQuery);
    gst_element_add_pad(GST_ELEMENT(relay), relay->srcpad);
    relay->target = nullptr;
    relay->cues = nullptr;
    relay->glyphBound = new std::shared_ptr<const namido::media::SsaGlyphBound>();
    relay->work = new namido::media::DetachedWork();
    relay->textCues = TextCues::None;
    relay->tsOffset = 0;
}

namespace namido::media {

GstElement* newSubtitleRelay(SubtitleTarget target, std::shared_ptr<SubtitleCues> cues) {
    static std::once_flag registered;
    std::call_once(registered, [] {
        gst_element_register(nullptr, kFactoryName, GST_RANK_NONE,
                             namido_subtitle_relay_get_type());
    });
    GstElement* element = gst_element_factory_make(kFactoryName, "subtitlerelay");
    auto* relay = reinterpret_cast<NamidoSubtitleRelay*>(element);
    relay->target = new SubtitleTarget(std::move(target));
    relay->cues = new std::shared_ptr<SubtitleCues>(std::move(cues));
    return element;
}

void switchSubtitleRelay(GstElement* element, std::unique_ptr<SubtitleSwitch> to) {
    auto* relay = reinterpret_cast<NamidoSubtitleRelay*>(element);
    GST_OBJECT_LOCK(relay);
    delete std::exchange(relay->pendingSwitch, to.release());
    GST_OBJECT_UNLOCK(relay);
}

void setSubtitleRelayHidden(GstElement* relay, bool hidden) {
    g_atomic_int_set(&reinterpret_cast<NamidoSubtitleRelay*>(relay)->hidden, hidden ? 1 : 0);
}

} // namespace namido::media
