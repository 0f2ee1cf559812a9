/*
 * Records the cues that pass through each watched pad and answers from that record which are shown
 * at a given time. watch installs a pad probe; on the streaming threads the probe hands buffers to
 * keep and events to follow, which fill the pad's Input, while streamOf, markupAt and
 * waitUntilArrived read it. The record sits in Shared behind one mutex, and the probes hold it by
 * shared pointer. Caps and segment must be known before a buffer can be placed and read, so watch
 * first replays the pad's sticky events. clear raises a generation number, by which earlier probes
 * know to remove themselves.
 */
#include "media/subtitles/SubtitleInputs.h"

#include <QStringList>

#include <glib.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>

namespace namido::media {

namespace {

// A whole film's text is far below this; bitmaps make room by forgetting
// the earliest (as the relay's own cues do).
constexpr std::size_t kKeptBytes = 16 * 1024 * 1024;
constexpr std::size_t kKeptCues = 20000;
// A cue that states no end lasts until the next one, but no longer than this.
constexpr GstClockTime kLongestOpenCue = 10 * GST_SECOND;
// How far back a cue shown now may have started.
constexpr GstClockTime kLongestCue = 10 * 60 * GST_SECOND;

struct KeptCue {
    BufferPtr buffer;
    GstClockTime streamStart = 0;
    GstClockTime streamEnd = GST_CLOCK_TIME_NONE; // none: until the next cue
};

// What one pad has brought. Writers and readers alike touch it with the mutex of Shared held.
struct Input {
    std::string streamId;
    CapsPtr caps;
    // Zeroed until a segment event comes, so its format is not time yet and keep passes over
    // buffers that precede it.
    GstSegment segment{};
    std::map<GstClockTime, KeptCue> cues; // by stream time
    // The sum of the sizes of the buffers in cues; code that adds or removes a cue must adjust it
    // too, or the limit in keep no longer holds.
    std::size_t bytes = 0;
    // How far the stream has come since its last flush, in stream time.
    GstClockTime arrived = GST_CLOCK_TIME_NONE;
};

bool isCueOfPictures(const GstCaps* caps) {
    return caps && !gst_caps_is_empty(caps) &&
           g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(caps, 0)), "subpicture/");
}

QString escaped(const QString& text) {
    // The quotes are turned back because text outside attributes needs no escape for them. A
    // reference typed in the source is not hit by this, as its own ampersand has become "&amp;" by
    // then.
    return text.toHtmlEscaped().replace(QLatin1String("&quot;"), QLatin1String("\""));
}

// The Text field of an SSA/ASS event as Matroska carries it
// ("ReadOrder,Layer,Style,Name,MarginL,MarginR,MarginV,Effect,Text"), or of
// a dialogue line of a script.
QString ssaEventText(const QString& chunk) {
    // Only the first eight commas separate fields, so commas in the text survive:
    // "0,0,Default,,0,0,0,,Hi, you" gives "Hi, you". A chunk with fewer commas gives nothing.
    constexpr int kFieldsBeforeText = 8;
    int at = -1;
    for (int field = 0; field < kFieldsBeforeText; ++field) {
        at = chunk.indexOf(QLatin1Char(','), at + 1);
        if (at < 0)
            return {};
    }
    QString text;
    // Above 0 inside braces, where everything is dropped. A brace left open drops the rest of the
    // text, while a closing one with none open is kept as text.
    int depth = 0;
    const QString rest = chunk.mid(at + 1);
    for (int i = 0; i < rest.size(); ++i) {
        const QChar c = rest.at(i);
        if (c == QLatin1Char('{'))
            ++depth;
        else if (c == QLatin1Char('}') && depth > 0)
            --depth;
        else if (depth > 0)
            continue;
        else if (c == QLatin1Char('\\') && i + 1 < rest.size() &&
                 QStringLiteral("Nnh").contains(rest.at(i + 1)))
            text += rest.at(++i) == QLatin1Char('h') ? QLatin1Char(' ') : QLatin1Char('\n');
        else
            text += c;
    }
    return text.trimmed();
}

} // namespace

QString cueMarkup(const GstCaps* caps, const QByteArray& data) {
    // Empty caps and ANY caps hold no structure to read a type from.
    if (!caps || gst_caps_is_empty(caps) || gst_caps_is_any(caps))
        return {};
    const GstStructure* s = gst_caps_get_structure(caps, 0);
    const char* type = gst_structure_get_name(s);
    const QString text = QString::fromUtf8(data).trimmed();
    if (std::strcmp(type, "text/x-raw") == 0) {
        const char* format = gst_structure_get_string(s, "format");
        return format && std::strcmp(format, "pango-markup") == 0 ? text : escaped(text);
    }
    if (std::strcmp(type, "application/x-ass") == 0 || std::strcmp(type, "application/x-ssa") == 0)
        return escaped(ssaEventText(text));
    return {};
}

struct SubtitleInputs::Shared {
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    // The pad is a key only; no reference to it is held here.
    std::map<GstPad*, Input> inputs;
    unsigned generation = 0; // a probe of an earlier medium keeps nothing
};

namespace {

struct Probe {
    std::shared_ptr<SubtitleInputs::Shared> shared;
    unsigned generation;
};

// GStreamer calls this when the probe goes away, which also gives up the probe's share in Shared.
void deleteProbe(gpointer data) {
    delete static_cast<Probe*>(data);
}

// Moves arrived forward only. The test for none has to come first: none is the largest value of
// the type, so the comparison alone would never replace it.
void arriveAt(Input& input, GstClockTime at) {
    if (GST_CLOCK_TIME_IS_VALID(at) &&
        (!GST_CLOCK_TIME_IS_VALID(input.arrived) || at > input.arrived))
        input.arrived = at;
}

void keep(Input& input, GstBuffer* buffer) {
    if (!GST_BUFFER_PTS_IS_VALID(buffer) || input.segment.format != GST_FORMAT_TIME)
        return;
    const GstClockTime pts = GST_BUFFER_PTS(buffer);
    KeptCue cue;
    // Gives none for a time outside the segment, and such a cue is left out. In a segment with
    // start 0 and time 60 s, at normal rate, a buffer at 2 s is kept under 62 s.
    cue.streamStart = gst_segment_to_stream_time(&input.segment, GST_FORMAT_TIME, pts);
    if (!GST_CLOCK_TIME_IS_VALID(cue.streamStart))
        return;
    if (GST_BUFFER_DURATION_IS_VALID(buffer))
        cue.streamEnd = cue.streamStart + GST_BUFFER_DURATION(buffer);
    // A copy of the buffer's times (its data is shared): a renderer clips
    // the times of the one passed on in place.
    cue.buffer.reset(gst_buffer_copy(buffer));
    // One cue is kept for each start: a later one replaces the earlier, so cues that come again
    // after a seek back are not stored twice.
    if (auto old = input.cues.find(cue.streamStart); old != input.cues.end()) {
        input.bytes -= gst_buffer_get_size(old->second.buffer.get());
        input.cues.erase(old);
    }
    input.bytes += gst_buffer_get_size(buffer);
    arriveAt(input, cue.streamStart);
    input.cues.emplace(cue.streamStart, std::move(cue));
    // Drops from the earliest stream time, not from the oldest arrival. A single buffer above the
    // byte limit empties the whole map, itself included.
    while (!input.cues.empty() && (input.bytes > kKeptBytes || input.cues.size() > kKeptCues)) {
        input.bytes -= gst_buffer_get_size(input.cues.begin()->second.buffer.get());
        input.cues.erase(input.cues.begin());
    }
}

void follow(Input& input, GstEvent* event) {
    switch (GST_EVENT_TYPE(event)) {
    case GST_EVENT_STREAM_START: {
        const gchar* id = nullptr;
        gst_event_parse_stream_start(event, &id);
        // The same stream announced again keeps its cues; another id empties them. Caps and
        // segment stay until events of their own replace them.
        if (input.streamId != (id ? id : "")) {
            input.streamId = id ? id : "";
            input.cues.clear();
            input.bytes = 0;
        }
        break;
    }
    case GST_EVENT_CAPS: {
        GstCaps* caps = nullptr;
        gst_event_parse_caps(event, &caps);
        // The event only lends its caps, so a reference is taken to outlast it.
        input.caps.reset(gst_caps_ref(caps));
        break;
    }
    case GST_EVENT_SEGMENT:
        gst_event_copy_segment(event, &input.segment);
        break;
    case GST_EVENT_FLUSH_STOP:
        input.arrived = GST_CLOCK_TIME_NONE;
        break;
    case GST_EVENT_GAP: {
        GstClockTime start = GST_CLOCK_TIME_NONE;
        GstClockTime duration = GST_CLOCK_TIME_NONE;
        gst_event_parse_gap(event, &start, &duration);
        // A gap moves the stream on without a cue, so a wait can end during silence: a gap at 10 s
        // lasting 2 s brings arrived to 12 s if stream time equals buffer time.
        if (GST_CLOCK_TIME_IS_VALID(start) && input.segment.format == GST_FORMAT_TIME)
            arriveAt(input, gst_segment_to_stream_time(
                                &input.segment, GST_FORMAT_TIME,
                                start + (GST_CLOCK_TIME_IS_VALID(duration) ? duration : 0)));
        break;
    }
    case GST_EVENT_EOS:
        input.arrived = G_MAXUINT64;
        break;
    default:
        break;
    }
}

GstPadProbeReturn onInput(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    const auto* probe = static_cast<Probe*>(data);
    {
        const std::lock_guard lock(probe->shared->mutex);
        // Has to come before the lookup below, which would create an entry again for a pad that
        // clear has forgotten.
        if (probe->generation != probe->shared->generation)
            return GST_PAD_PROBE_REMOVE;
        Input& input = probe->shared->inputs[pad];
        if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER)
            keep(input, GST_PAD_PROBE_INFO_BUFFER(info));
        else
            follow(input, GST_PAD_PROBE_INFO_EVENT(info));
    }
    // Called after the lock is released, so that a woken waiter does not block on it at once.
    probe->shared->changed.notify_all();
    return GST_PAD_PROBE_OK;
}

// The events an input had before it was watched.
gboolean followSticky(GstPad* /*pad*/, GstEvent** event, gpointer data) {
    follow(*static_cast<Input*>(data), *event);
    return TRUE;
}

// Where a cue stated no end: until the next one, within a bound.
GstClockTime endOf(const std::map<GstClockTime, KeptCue>& cues,
                   std::map<GstClockTime, KeptCue>::const_iterator cue) {
    if (GST_CLOCK_TIME_IS_VALID(cue->second.streamEnd))
        return cue->second.streamEnd;
    // A cue at 5 s without an end lasts to 8 s if the next starts then, but to 15 s if the next
    // starts at 30 s or there is none.
    const auto next = std::next(cue);
    const GstClockTime bound = cue->first + kLongestOpenCue;
    return next == cues.end() ? bound : std::min(next->first, bound);
}

} // namespace

SubtitleInputs::SubtitleInputs() : shared_(std::make_shared<Shared>()) {}

SubtitleInputs::~SubtitleInputs() {
    clear();
}

void SubtitleInputs::watch(GstPad* input) {
    unsigned generation = 0;
    {
        const std::lock_guard lock(shared_->mutex);
        if (shared_->inputs.count(input))
            return;
        Input& kept = shared_->inputs[input];
        gst_pad_sticky_events_foreach(input, followSticky, &kept);
        // Read under the same lock that made the entry: if clear runs before the probe is added,
        // the number is out of date and the probe removes itself at its first call.
        generation = shared_->generation;
    }
    gst_pad_add_probe(
        input, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
        onInput, new Probe{shared_, generation}, deleteProbe);
}

SubtitleInputs::Stream SubtitleInputs::streamOf(GstPad* input) const {
    const std::lock_guard lock(shared_->mutex);
    Stream stream;
    const auto found = shared_->inputs.find(input);
    if (found == shared_->inputs.end())
        return stream;
    stream.streamId = found->second.streamId;
    if (found->second.caps)
        stream.caps.reset(gst_caps_ref(found->second.caps.get()));
    // New buffers over the same data, so a reader that alters their times leaves the kept ones as
    // they came.
    for (const auto& [start, cue] : found->second.cues)
        stream.cues.emplace_back(gst_buffer_copy(cue.buffer.get()));
    return stream;
}

QString SubtitleInputs::markupAt(GstPad* input, GstClockTime streamTime) const {
    const std::lock_guard lock(shared_->mutex);
    const auto found = shared_->inputs.find(input);
    if (found == shared_->inputs.end() || isCueOfPictures(found->second.caps.get()))
        return {};
    const auto& cues = found->second.cues;
    QStringList lines;
    // Bounds the search: at 15 min it starts with cues from 5 min on, so a cue running for longer
    // than the bound is no longer found. The test keeps the unsigned subtraction from wrapping
    // near the start.
    const GstClockTime earliest = streamTime > kLongestCue ? streamTime - kLongestCue : 0;
    for (auto cue = cues.lower_bound(earliest); cue != cues.end() && cue->first <= streamTime;
         ++cue) {
        // The end is exclusive: a cue from 5 s to 8 s is shown at 5 s but not at 8 s.
        if (endOf(cues, cue) <= streamTime)
            continue;
        GstMapInfo map;
        if (!gst_buffer_map(cue->second.buffer.get(), &map, GST_MAP_READ))
            continue;
        const QString markup =
            cueMarkup(found->second.caps.get(),
                      QByteArray(reinterpret_cast<const char*>(map.data), qsizetype(map.size)));
        gst_buffer_unmap(cue->second.buffer.get(), &map);
        if (!markup.isEmpty())
            lines.append(markup);
    }
    return lines.join(QLatin1Char('\n'));
}

void SubtitleInputs::waitUntilArrived(GstPad* input, GstClockTime streamTime,
                                      std::chrono::milliseconds bound) const {
    std::unique_lock lock(shared_->mutex);
    // The input is looked up afresh at each wake, since clear may have erased it meanwhile.
    // Nothing tells the caller whether the time was reached or the bound ran out.
    shared_->changed.wait_for(lock, bound, [&] {
        const auto found = shared_->inputs.find(input);
        if (found == shared_->inputs.end())
            return true;
        const GstClockTime arrived = found->second.arrived;
        return GST_CLOCK_TIME_IS_VALID(arrived) && arrived >= streamTime;
    });
}

void SubtitleInputs::clear() {
    {
        // Both steps belong under one lock: a probe running between them would still match the
        // generation and bring its entry back.
        const std::lock_guard lock(shared_->mutex);
        shared_->inputs.clear();
        ++shared_->generation;
    }
    // Waiters find their input gone and return instead of sitting out their bound.
    shared_->changed.notify_all();
}

} // namespace namido::media
