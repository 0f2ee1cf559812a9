/*
 * Describes the audio and text streams playbin offers and acts on the combiner that joins those of
 * one kind. A description starts at the stream's combiner input and walks up pad by pad, gathering
 * caps and sticky events until the caps are no longer of that kind. Switching works at the same
 * place: one function picks the input to pass on, one flushes what lies behind the combiner, and
 * one puts a probe there that holds audio caps and buffers to the stream passed on. Pads are
 * looked up afresh on each call; the only thing kept is a mark on the probed pad.
 */
#include "media/pipeline/PlayStreams.h"

#include <gst/audio/audio.h>

#include <array>
#include <cstring>
#include <utility>

namespace namido::media {

namespace {

const char* padSignal(PlayKind kind) {
    return kind == PlayKind::Audio ? "get-audio-pad" : "get-text-pad";
}
const char* countProperty(PlayKind kind) {
    return kind == PlayKind::Audio ? "n-audio" : "n-text";
}
const char* currentProperty(PlayKind kind) {
    return kind == PlayKind::Audio ? "current-audio" : "current-text";
}

// Looks at the first structure only. Null, empty and ANY caps give "", so callers can compare the
// result without a check of their own.
const char* mediaType(const GstCaps* caps) {
    if (!caps || gst_caps_is_empty(caps) || gst_caps_is_any(caps))
        return "";
    return gst_structure_get_name(gst_caps_get_structure(caps, 0));
}

bool startsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Whether caps carry a stream of the kind: the way upstream ends where they
// no longer do (at a container's caps).
bool isOfKind(const char* type, PlayKind kind) {
    if (kind == PlayKind::Audio)
        return startsWith(type, "audio/");
    // These are prefixes, so "application/x-subtitle" also takes in "application/x-subtitle-vtt".
    for (const char* prefix : {"text/", "subpicture/", "subtitle/", "closedcaption/",
                               "application/x-ass", "application/x-ssa", "application/x-subtitle",
                               "application/x-kate", "application/x-teletext"}) {
        if (startsWith(type, prefix))
            return true;
    }
    return false;
}

// The short names: the media type, or with a field that tells the codec.
struct CodecNaming {
    const char* type;
    const char* name;
};
// Matched whole, not by prefix, so "audio/AMR" does not catch "audio/AMR-WB" and the order of rows
// is free. "audio/mpeg" has no row because its name depends on further fields.
constexpr std::array kCodecNames = {
    CodecNaming{"audio/x-ac3", "AC-3"},
    CodecNaming{"audio/ac3", "AC-3"},
    CodecNaming{"audio/x-private1-ac3", "AC-3"}, // a DVD's, as its navigator names them
    CodecNaming{"audio/x-private1-dts", "DTS"},
    CodecNaming{"audio/x-eac3", "E-AC-3"},
    CodecNaming{"audio/x-dts", "DTS"},
    CodecNaming{"audio/x-true-hd", "TrueHD"},
    CodecNaming{"audio/x-vorbis", "Vorbis"},
    CodecNaming{"audio/x-opus", "Opus"},
    CodecNaming{"audio/x-flac", "FLAC"},
    CodecNaming{"audio/x-alac", "ALAC"},
    CodecNaming{"audio/x-wma", "WMA"},
    CodecNaming{"audio/x-raw", "PCM"},
    CodecNaming{"audio/x-lpcm", "LPCM"},
    CodecNaming{"audio/x-private1-lpcm", "LPCM"},
    CodecNaming{"audio/x-private-ts-lpcm", "LPCM"},
    CodecNaming{"audio/x-alaw", "A-law"},
    CodecNaming{"audio/x-mulaw", "μ-law"},
    CodecNaming{"audio/x-adpcm", "ADPCM"},
    CodecNaming{"audio/AMR", "AMR"},
    CodecNaming{"audio/AMR-WB", "AMR-WB"},
    CodecNaming{"audio/x-speex", "Speex"},
    CodecNaming{"audio/x-wavpack", "WavPack"},
    CodecNaming{"audio/x-ape", "APE"},
    CodecNaming{"text/x-raw", "Text"},
    CodecNaming{"application/x-ass", "ASS"},
    CodecNaming{"application/x-ssa", "SSA"},
    CodecNaming{"application/x-subtitle-vtt", "WebVTT"},
    CodecNaming{"text/vtt", "WebVTT"},
    CodecNaming{"application/x-kate", "Kate"},
    CodecNaming{"application/x-teletext", "Teletext"},
    CodecNaming{"subpicture/x-dvd", "VobSub"},
    CodecNaming{"subpicture/x-pgs", "PGS"},
    CodecNaming{"subpicture/x-dvb", "DVB"},
    CodecNaming{"closedcaption/x-cea-608", "CEA-608"},
    CodecNaming{"closedcaption/x-cea-708", "CEA-708"},
};

QString mpegAudioName(const GstStructure* s) {
    int version = 0;
    gst_structure_get_int(s, "mpegversion", &version);
    if (version == 2 || version == 4)
        return QStringLiteral("AAC");
    int layer = 0;
    if (!gst_structure_get_int(s, "layer", &layer))
        return QStringLiteral("MPEG");
    // Layer 3 gives "MP3", layer 2 "MP2".
    return QStringLiteral("MP%1").arg(layer);
}

QString tagText(const GstTagList* tags, const char* tag) {
    gchar* value = nullptr;
    if (!tags || !gst_tag_list_get_string(tags, tag, &value))
        return {};
    // The tag list hands out a copy, freed here once the QString is made. An absent tag gives an
    // empty string, which readSticky takes as still to be found.
    const GCharPtr owned(value);
    return QString::fromUtf8(value).trimmed();
}

// What the sticky events of the pads a stream came through tell, nearest
// first: a decoder passes the stream's tags on only with its first data, so
// before that they are found further up (at the demuxer's pad).
struct StreamFacts {
    PlayStream stream;
    // Tells "not marked as default" from "no stream-start seen yet", which isDefault alone cannot.
    bool flagsKnown = false;
    CapsPtr decoded; // at the input
    CapsPtr encoded; // the farthest up of the stream's kind
};

// Called for pad after pad from the combiner's input upwards. Each fact is written only while
// still missing, so the nearest pad wins, and language and title may come from different pads.
gboolean readSticky(GstPad* /*pad*/, GstEvent** event, gpointer data) {
    auto& facts = *static_cast<StreamFacts*>(data);
    switch (GST_EVENT_TYPE(*event)) {
    case GST_EVENT_STREAM_START:
        if (!facts.flagsKnown) {
            GstStreamFlags flags = GST_STREAM_FLAG_NONE;
            gst_event_parse_stream_flags(*event, &flags);
            facts.stream.isDefault = (flags & GST_STREAM_FLAG_SELECT) != 0;
            facts.flagsKnown = true;
        }
        break;
    case GST_EVENT_TAG: {
        GstTagList* tags = nullptr;
        gst_event_parse_tag(*event, &tags);
        // Tags of global scope describe the whole medium; its title would otherwise pass for the
        // track's.
        if (gst_tag_list_get_scope(tags) != GST_TAG_SCOPE_STREAM)
            break;
        if (facts.stream.language.isEmpty())
            facts.stream.language = tagText(tags, GST_TAG_LANGUAGE_CODE);
        if (facts.stream.title.isEmpty())
            facts.stream.title = tagText(tags, GST_TAG_TITLE);
        break;
    }
    default:
        break;
    }
    // TRUE goes on to the pad's next sticky event; FALSE would end the reading there.
    return TRUE;
}

PadPtr firstInternalLink(GstPad* pad) {
    GstIterator* links = gst_pad_iterate_internal_links(pad);
    if (!links)
        return {};
    PadPtr first;
    GValue item = G_VALUE_INIT;
    // Takes a reference of its own, since the value's is dropped below. Without a link the result
    // is null, which ends the walk.
    if (gst_iterator_next(links, &item) == GST_ITERATOR_OK)
        first.reset(GST_PAD(g_value_dup_object(&item)));
    g_value_unset(&item);
    gst_iterator_free(links);
    return first;
}

// Follows the stream up from a combiner's input: from a sink pad to its peer,
// from a source pad to the pad inside its element that feeds it, as long as
// the caps carry the stream's kind (a container's caps end it).
StreamFacts followUpstream(GstPad* input, PlayKind kind) {
    StreamFacts facts;
    facts.decoded.reset(gst_pad_get_current_caps(input));
    // A bound keeps a loop of pads from holding us.
    constexpr int kFarthest = 64;
    // The loop gives up a reference on each pad it leaves, and the caller keeps its own on the
    // input, so the walk starts with an extra one.
    PadPtr pad(GST_PAD(gst_object_ref(input)));
    for (int step = 0; step < kFarthest && pad; ++step) {
        // A pad without caps does not end the walk; its events are still read. The kind is tested
        // before the events, so a container's tags stay out.
        if (CapsPtr caps{gst_pad_get_current_caps(pad.get())}) {
            if (!isOfKind(mediaType(caps.get()), kind))
                break;
            // Overwritten at each step, so the farthest caps remain: audio/x-raw at the input,
            // then audio/x-ac3 above the decoder, then a container's caps, leaves audio/x-ac3,
            // named "AC-3".
            facts.encoded = std::move(caps);
        }
        gst_pad_sticky_events_foreach(pad.get(), readSticky, &facts);
        pad = GST_PAD_IS_SINK(pad.get()) ? PadPtr(gst_pad_get_peer(pad.get()))
                                         : firstInternalLink(pad.get());
    }
    return facts;
}

int channelsOf(const GstCaps* caps) {
    int channels = 0;
    if (caps && !gst_caps_is_empty(caps))
        gst_structure_get_int(gst_caps_get_structure(caps, 0), "channels", &channels);
    return channels;
}

} // namespace

QString codecName(const GstCaps* caps) {
    const char* type = mediaType(caps);
    // A match also proves that the caps have a first structure to read the fields from.
    if (std::strcmp(type, "audio/mpeg") == 0)
        return mpegAudioName(gst_caps_get_structure(caps, 0));
    for (const CodecNaming& naming : kCodecNames) {
        if (std::strcmp(type, naming.type) == 0)
            return QString::fromUtf8(naming.name);
    }
    return {};
}

PlayStream describeStreamAt(GstPad* input, PlayKind kind) {
    StreamFacts facts = followUpstream(input, kind);
    PlayStream stream = facts.stream;
    stream.codec = codecName(facts.encoded.get());
    if (kind == PlayKind::Audio) {
        // The count at the input comes first; the encoded caps stand in while the input has no
        // caps or names no channels.
        stream.channels = channelsOf(facts.decoded.get());
        if (stream.channels == 0)
            stream.channels = channelsOf(facts.encoded.get());
    } else {
        const GstCaps* caps = facts.decoded ? facts.decoded.get() : facts.encoded.get();
        stream.bitmap = startsWith(mediaType(caps), "subpicture/");
    }
    return stream;
}

PadPtr playStreamInput(GstElement* playbin, PlayKind kind, int index) {
    GstPad* input = nullptr;
    // The signal returns a reference, which PadPtr takes over, or null when there is no such
    // stream.
    g_signal_emit_by_name(playbin, padSignal(kind), index, &input);
    return PadPtr(input);
}

std::vector<PlayStream> playStreams(GstElement* playbin, PlayKind kind) {
    gint count = 0;
    g_object_get(playbin, countProperty(kind), &count, nullptr);
    std::vector<PlayStream> streams;
    for (gint i = 0; i < count; ++i) {
        const PadPtr input = playStreamInput(playbin, kind, i);
        // A stream without a pad still gets an empty entry, so that positions in the list stay
        // playbin's stream numbers.
        streams.push_back(input ? describeStreamAt(input.get(), kind) : PlayStream());
    }
    return streams;
}

int activePlayStream(GstElement* playbin, PlayKind kind) {
    gint current = -1;
    g_object_get(playbin, currentProperty(kind), &current, nullptr);
    return current;
}

void passPlayStream(GstElement* playbin, PlayKind kind, int index) {
    const PadPtr input = playStreamInput(playbin, kind, index);
    const ElementPtr combiner(input ? gst_pad_get_parent_element(input.get()) : nullptr);
    // Setting a property the combiner does not have would only raise a GObject warning, so it is
    // looked up first.
    if (combiner && g_object_class_find_property(G_OBJECT_GET_CLASS(combiner.get()), "active-pad"))
        g_object_set(combiner.get(), "active-pad", input.get(), nullptr);
}

void flushAfterCombiner(GstElement* playbin, PlayKind kind) {
    // All inputs of a kind lead to the same combiner, so the first serves to find it.
    const PadPtr input = playStreamInput(playbin, kind, 0);
    const ElementPtr combiner(input ? gst_pad_get_parent_element(input.get()) : nullptr);
    const PadPtr output(combiner ? gst_element_get_static_pad(combiner.get(), "src") : nullptr);
    if (!output)
        return;
    // Pushed from the combiner's output, the flush goes downstream only and leaves the inputs
    // alone.
    gst_pad_push_event(output.get(), gst_event_new_flush_start());
    // Must follow the start, or the pads downstream would go on refusing data. TRUE also resets
    // the running time.
    gst_pad_push_event(output.get(), gst_event_new_flush_stop(TRUE));
}

namespace {

// The caps the stream passed on now has; null before it has any.
CapsPtr capsOfPassedStream(GstPad* entry) {
    // One hop back from the entry pad is the combiner's output. A null result makes the probe
    // leave the entry's caps as they are.
    const PadPtr output(gst_pad_get_peer(entry));
    const ElementPtr combiner(output ? gst_pad_get_parent_element(output.get()) : nullptr);
    if (!combiner ||
        !g_object_class_find_property(G_OBJECT_GET_CLASS(combiner.get()), "active-pad"))
        return nullptr;
    GstPad* active = nullptr;
    g_object_get(combiner.get(), "active-pad", &active, nullptr);
    const PadPtr input(active);
    return CapsPtr(input ? gst_pad_get_current_caps(input.get()) : nullptr);
}

// Missing caps, or caps that are not raw audio, count as a different layout.
bool sameLayout(const GstAudioMeta& meta, GstCaps* caps) {
    GstAudioInfo info;
    return caps && gst_audio_info_from_caps(&info, caps) &&
           gst_audio_info_is_equal(&meta.info, &info);
}

// Runs in the streaming thread before each buffer enters the pad behind the combiner. The caps are
// put right first, then the buffer is measured against them.
GstPadProbeReturn keepAudioInStepWithItsStream(GstPad* entry, GstPadProbeInfo* info, gpointer) {
    CapsPtr caps(gst_pad_get_current_caps(entry));
    if (const CapsPtr passed = capsOfPassedStream(entry);
        passed && (!caps || !gst_caps_is_equal(passed.get(), caps.get()))) {
        gst_pad_send_event(entry, gst_event_new_caps(passed.get()));
        // Read again rather than assumed, as the pad may have refused the new caps.
        caps.reset(gst_pad_get_current_caps(entry));
    }
    // A buffer with a layout of its own (planar audio) that is not the
    // stream's is one of the stream left behind.
    const GstAudioMeta* meta = gst_buffer_get_audio_meta(GST_PAD_PROBE_INFO_BUFFER(info));
    // With stereo caps, a buffer whose meta says six channels is dropped, while one without a meta
    // passes. A drop loses that buffer only; upstream still sees success.
    return !meta || sameLayout(*meta, caps.get()) ? GST_PAD_PROBE_OK : GST_PAD_PROBE_DROP;
}

constexpr const char* kKeptInStep = "namido-audio-kept-in-step";

} // namespace

void keepAudioInStepAfterCombiner(GstElement* playbin) {
    const PadPtr input = playStreamInput(playbin, PlayKind::Audio, 0);
    const ElementPtr combiner(input ? gst_pad_get_parent_element(input.get()) : nullptr);
    const PadPtr output(combiner ? gst_element_get_static_pad(combiner.get(), "src") : nullptr);
    const PadPtr entry(output ? gst_pad_get_peer(output.get()) : nullptr);
    // Does nothing without an audio stream or while the output is unlinked. The mark keeps
    // repeated calls from stacking probes on one pad; a new entry pad has no mark and gets its
    // own.
    if (!entry || g_object_get_data(G_OBJECT(entry.get()), kKeptInStep))
        return;
    g_object_set_data(G_OBJECT(entry.get()), kKeptInStep, GINT_TO_POINTER(1));
    gst_pad_add_probe(entry.get(), GST_PAD_PROBE_TYPE_BUFFER, keepAudioInStepWithItsStream, nullptr,
                      nullptr);
}

} // namespace namido::media
