#include "media/subtitles/SubtitleFileCues.h"

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>

#include <QStringList>

#include <algorithm>
#include <optional>

namespace namido::media {

namespace {

// "H:MM:SS.cc" in milliseconds; -1 when it is no time.
qint64 scriptTime(const QString& field) {
    const QStringList parts = field.trimmed().split(QLatin1Char(':'));
    if (parts.size() != 3)
        return -1;
    bool hoursOk = false;
    bool minutesOk = false;
    bool secondsOk = false;
    const qint64 hours = parts[0].toLongLong(&hoursOk);
    const qint64 minutes = parts[1].toLongLong(&minutesOk);
    const double seconds = parts[2].toDouble(&secondsOk);
    if (!hoursOk || !minutesOk || !secondsOk || hours < 0 || minutes < 0 || seconds < 0)
        return -1;
    return (hours * 3600 + minutes * 60) * 1000 + qRound64(seconds * 1000);
}

// Where the event lines keep their layer, start and end: the first three
// fields of the Format line, in any order.
struct EventFields {
    int layer = 0;
    int start = 1;
    int end = 2;
};

EventFields eventFields(const QString& format) {
    const QStringList names = format.split(QLatin1Char(','));
    EventFields fields;
    if (names.size() < 3)
        return fields;
    int other = 0;
    for (int i = 0; i < 3; ++i) {
        const QString name = names[i].trimmed();
        if (name.compare(QLatin1String("Start"), Qt::CaseInsensitive) == 0)
            fields.start = i;
        else if (name.compare(QLatin1String("End"), Qt::CaseInsensitive) == 0)
            fields.end = i;
        else
            other = i;
    }
    fields.layer = other;
    return fields;
}

// Text after "Key:" when the line starts with it.
bool takeValue(const QString& line, QLatin1String key, QString& value) {
    if (!line.startsWith(key, Qt::CaseInsensitive) || line.size() <= key.size() ||
        line.at(key.size()) != QLatin1Char(':'))
        return false;
    value = line.mid(key.size() + 1);
    return true;
}

std::optional<SsaEvent> parseEvent(const QString& value, const EventFields& fields, int order) {
    QStringList first;
    qsizetype from = 0;
    for (int i = 0; i < 3; ++i) {
        const qsizetype comma = value.indexOf(QLatin1Char(','), from);
        if (comma < 0)
            return std::nullopt;
        first.append(value.mid(from, comma - from));
        from = comma + 1;
    }
    SsaEvent event;
    event.startMs = scriptTime(first[fields.start]);
    event.endMs = scriptTime(first[fields.end]);
    if (event.startMs < 0 || event.endMs < event.startMs)
        return std::nullopt;
    event.chunk = QString::number(order).toUtf8() + ',' + first[fields.layer].trimmed().toUtf8() +
                  ',' + value.mid(from).toUtf8();
    return event;
}

} // namespace

SsaScript parseSsaScript(const QString& text) {
    SsaScript script;
    QStringList header;
    EventFields fields;
    bool inEvents = false;
    int order = 0;
    QString line;
    for (QString raw : text.split(QLatin1Char('\n'))) {
        if (raw.endsWith(QLatin1Char('\r')))
            raw.chop(1);
        line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inEvents = line.compare(QLatin1String("[Events]"), Qt::CaseInsensitive) == 0;
            if (line.compare(QLatin1String("[V4+ Styles]"), Qt::CaseInsensitive) == 0)
                script.v4Plus = true;
            header.append(raw);
            continue;
        }
        QString value;
        if (!inEvents) {
            if (takeValue(line, QLatin1String("ScriptType"), value) &&
                value.trimmed().compare(QLatin1String("v4.00+"), Qt::CaseInsensitive) == 0)
                script.v4Plus = true;
            header.append(raw);
        } else if (takeValue(line, QLatin1String("Format"), value)) {
            fields = eventFields(value);
            header.append(raw);
        } else if (takeValue(line, QLatin1String("Dialogue"), value)) {
            if (std::optional<SsaEvent> event = parseEvent(value, fields, order++))
                script.events.append(std::move(*event));
        }
    }
    script.header = header.join(QLatin1Char('\n')).toUtf8() + '\n';
    std::stable_sort(script.events.begin(), script.events.end(),
                     [](const SsaEvent& a, const SsaEvent& b) { return a.startMs < b.startMs; });
    return script;
}

// --- Timed cues ------------------------------------------------------------

namespace {

// A cue without text shows nothing: it is left out (a buffer cannot be made
// of no bytes).
void addCue(TimedSubtitles& timed, GstClockTime start, GstClockTime duration, QByteArray data) {
    if (!data.isEmpty())
        timed.cues.push_back({start, duration, std::move(data)});
}

void sortByStart(std::vector<TimedCue>& cues) {
    std::stable_sort(cues.begin(), cues.end(),
                     [](const TimedCue& a, const TimedCue& b) { return a.start < b.start; });
}

GstBuffer* bufferOf(const char* data, qsizetype size) {
    return gst_buffer_new_memdup(data, gsize(size));
}

TimedSubtitles scriptCues(const QString& text) {
    const SsaScript script = parseSsaScript(text);
    TimedSubtitles timed;
    GstBuffer* header = bufferOf(script.header.constData(), script.header.size());
    timed.caps.reset(gst_caps_new_simple(script.v4Plus ? "application/x-ass" : "application/x-ssa",
                                         "codec_data", GST_TYPE_BUFFER, header, nullptr));
    gst_buffer_unref(header);
    for (const SsaEvent& event : script.events)
        addCue(timed, GstClockTime(event.startMs) * GST_MSECOND,
               GstClockTime(event.endMs - event.startMs) * GST_MSECOND, event.chunk);
    return timed;
}

// Each sample the parser gives, taken in its streaming thread as it comes.
GstFlowReturn takeParsed(GstAppSink* sink, gpointer data) {
    auto& timed = *static_cast<TimedSubtitles*>(data);
    const SamplePtr sample(gst_app_sink_pull_sample(sink));
    GstBuffer* buffer = sample ? gst_sample_get_buffer(sample.get()) : nullptr;
    if (!buffer)
        return GST_FLOW_OK;
    if (!timed.caps && gst_sample_get_caps(sample.get()))
        timed.caps.reset(gst_caps_ref(gst_sample_get_caps(sample.get())));
    GstMapInfo map;
    if (!GST_BUFFER_PTS_IS_VALID(buffer) || !gst_buffer_map(buffer, &map, GST_MAP_READ))
        return GST_FLOW_OK;
    addCue(timed, GST_BUFFER_PTS(buffer),
           GST_BUFFER_DURATION_IS_VALID(buffer) ? GST_BUFFER_DURATION(buffer) : 0,
           QByteArray(reinterpret_cast<const char*>(map.data), qsizetype(map.size)));
    gst_buffer_unmap(buffer, &map);
    return GST_FLOW_OK;
}

// The whole parse, however large the file; it never stalls in practice.
constexpr GstClockTime kParseBound = 30 * GST_SECOND;

// The parser takes each line off the front of all the text it holds, moving
// the rest down: handed a whole file at once, that costs the square of the
// file's size (minutes for a large one). Handed pieces of whole lines, it
// holds one piece at a time.
constexpr qsizetype kPieceBytes = 4 * 1024;

void pushInPieces(GstAppSrc* source, const QByteArray& utf8) {
    qsizetype from = 0;
    while (from < utf8.size()) {
        qsizetype to = utf8.size();
        if (from + kPieceBytes < utf8.size()) {
            qsizetype lineEnd = utf8.lastIndexOf('\n', from + kPieceBytes - 1);
            if (lineEnd < from) // one line longer than a piece
                lineEnd = utf8.indexOf('\n', from + kPieceBytes);
            if (lineEnd >= 0)
                to = lineEnd + 1;
        }
        gst_app_src_push_buffer(source, bufferOf(utf8.constData() + from, to - from));
        from = to;
    }
    gst_app_src_end_of_stream(source);
}

// SubRip, WebVTT, SAMI and MicroDVD through GStreamer's subtitle parser, the
// whole file up front: it tells the formats apart by the text. Served timed,
// the parser's own seeking (reading the file again, racing its segment) stays
// out of playback. Garbage gives no cue.
TimedSubtitles textCues(const QByteArray& utf8) {
    TimedSubtitles timed;
    GError* error = nullptr;
    const ElementPtr pipeline(gst_parse_launch(
        "appsrc name=text caps=application/x-subtitle ! subparse ! appsink name=cues sync=false",
        &error));
    const GErrorPtr failure(error);
    if (pipeline && !failure) {
        gst_object_ref_sink(pipeline.get());
        const ElementPtr source(gst_bin_get_by_name(GST_BIN(pipeline.get()), "text"));
        const ElementPtr sink(gst_bin_get_by_name(GST_BIN(pipeline.get()), "cues"));
        // Taken in the streaming thread: handing each cue over to this one
        // took most of the time of a large file.
        GstAppSinkCallbacks callbacks{};
        callbacks.new_sample = takeParsed;
        gst_app_sink_set_callbacks(GST_APP_SINK(sink.get()), &callbacks, &timed, nullptr);
        gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
        pushInPieces(GST_APP_SRC(source.get()), utf8);
        const BusPtr bus(gst_element_get_bus(pipeline.get()));
        const MessagePtr done(gst_bus_timed_pop_filtered(
            bus.get(), kParseBound, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
        // Ends the streaming thread: the cues are this thread's again.
        gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    }
    if (!timed.caps)
        timed.caps.reset(gst_caps_from_string("text/x-raw, format=(string)utf8"));
    sortByStart(timed.cues);
    return timed;
}

} // namespace

TimedSubtitles subtitleFileCues(const QString& text, bool ssaScript) {
    return ssaScript ? scriptCues(text) : textCues(text.toUtf8());
}

} // namespace namido::media
