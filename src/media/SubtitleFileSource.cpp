#include "media/SubtitleFileSource.h"

#include "media/GstPtr.h"
#include "media/SubtitleFiles.h"
#include "unicode/NativePaths.h"

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/base/gstbasesrc.h>

#include <glib/gstdio.h>

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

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

} // namespace namido::media

// --- Timed cues ------------------------------------------------------------

namespace {

struct TimedCue {
    GstClockTime start = 0;
    GstClockTime duration = 0;
    QByteArray data;
};

// A subtitle file as the renderer takes it: caps and cues in time order.
struct TimedSubtitles {
    namido::media::CapsPtr caps;
    std::vector<TimedCue> cues;
};

TimedSubtitles scriptCues(const QString& text) {
    const namido::media::SsaScript script = namido::media::parseSsaScript(text);
    TimedSubtitles timed;
    GstBuffer* header = gst_buffer_new_memdup(script.header.constData(), script.header.size());
    timed.caps.reset(gst_caps_new_simple(script.v4Plus ? "application/x-ass" : "application/x-ssa",
                                         "codec_data", GST_TYPE_BUFFER, header, nullptr));
    gst_buffer_unref(header);
    for (const namido::media::SsaEvent& event : script.events)
        timed.cues.push_back({GstClockTime(event.startMs) * GST_MSECOND,
                              GstClockTime(event.endMs - event.startMs) * GST_MSECOND,
                              event.chunk});
    return timed;
}

// The parser's samples, until the end of its stream or an error.
constexpr GstClockTime kParseBound = 10 * GST_SECOND;

void collectParsed(GstElement* sink, TimedSubtitles& timed) {
    while (GstSample* raw = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), kParseBound)) {
        const namido::media::SamplePtr sample(raw);
        GstBuffer* buffer = gst_sample_get_buffer(raw);
        if (!timed.caps && gst_sample_get_caps(raw))
            timed.caps.reset(gst_caps_ref(gst_sample_get_caps(raw)));
        GstMapInfo map;
        if (!buffer || !GST_BUFFER_PTS_IS_VALID(buffer) ||
            !gst_buffer_map(buffer, &map, GST_MAP_READ))
            continue;
        timed.cues.push_back(
            {GST_BUFFER_PTS(buffer),
             GST_BUFFER_DURATION_IS_VALID(buffer) ? GST_BUFFER_DURATION(buffer) : 0,
             QByteArray(reinterpret_cast<const char*>(map.data), qsizetype(map.size))});
        gst_buffer_unmap(buffer, &map);
    }
}

// SubRip, WebVTT, SAMI and MicroDVD through GStreamer's subtitle parser, all
// of the file at once: it tells the formats apart by the text. Served timed,
// the parser's own seeking (reading the file again, racing its segment) stays
// out of playback. Garbage gives no cue.
TimedSubtitles textCues(const QByteArray& utf8) {
    TimedSubtitles timed;
    GError* error = nullptr;
    const namido::media::ElementPtr pipeline(gst_parse_launch(
        "appsrc name=text caps=application/x-subtitle ! subparse ! appsink name=cues sync=false",
        &error));
    const namido::media::GErrorPtr failure(error);
    if (pipeline && !failure) {
        gst_object_ref_sink(pipeline.get());
        const namido::media::ElementPtr source(
            gst_bin_get_by_name(GST_BIN(pipeline.get()), "text"));
        const namido::media::ElementPtr sink(gst_bin_get_by_name(GST_BIN(pipeline.get()), "cues"));
        gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
        gst_app_src_push_buffer(GST_APP_SRC(source.get()),
                                gst_buffer_new_memdup(utf8.constData(), gsize(utf8.size())));
        gst_app_src_end_of_stream(GST_APP_SRC(source.get()));
        collectParsed(sink.get(), timed);
        gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    }
    if (!timed.caps)
        timed.caps.reset(gst_caps_from_string("text/x-raw, format=(string)utf8"));
    std::stable_sort(timed.cues.begin(), timed.cues.end(),
                     [](const TimedCue& a, const TimedCue& b) { return a.start < b.start; });
    return timed;
}

} // namespace

// --- The source element --------------------------------------------------
//
// A subtitle file read at the start, served as timed cues from memory;
// seekable to any time.

struct NamidoSubtitleFileSrc {
    GstBaseSrc parent;
    gchar* uri;
    TimedSubtitles* subtitles; // the file's, once read
    std::size_t next;          // the next cue to push
};
struct NamidoSubtitleFileSrcClass {
    GstBaseSrcClass parent;
};

namespace {

constexpr const char* kScheme = "namido-subtitle";
constexpr const char* kFactoryName = "namidosubtitlefilesrc";

GstStaticPadTemplate srcTemplate =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS,
                            GST_STATIC_CAPS("text/x-raw; application/x-ass; application/x-ssa"));

void uriHandlerInit(gpointer iface, gpointer data);

} // namespace

G_DEFINE_TYPE_WITH_CODE(NamidoSubtitleFileSrc, namido_subtitle_file_src, GST_TYPE_BASE_SRC,
                        G_IMPLEMENT_INTERFACE(GST_TYPE_URI_HANDLER, uriHandlerInit))

namespace {

NamidoSubtitleFileSrc* sourceOf(gpointer object) {
    return reinterpret_cast<NamidoSubtitleFileSrc*>(object);
}

// The file behind a URI of the source's scheme.
QByteArray localPath(const gchar* uri) {
    const std::size_t length = std::strlen(kScheme);
    if (!uri || std::strncmp(uri, kScheme, length) != 0 || uri[length] != ':')
        return {};
    const QByteArray fileUri = QByteArray("file") + (uri + length);
    const namido::media::GCharPtr path(g_filename_from_uri(fileUri.constData(), nullptr, nullptr));
    return path ? QByteArray(path.get()) : QByteArray();
}

// Larger than any subtitle file: such a file is something else.
constexpr goffset kLargestSubtitleFile = 16 * 1024 * 1024;

bool readSubtitleFile(const QByteArray& path, gchar** contents, gsize* length) {
    GStatBuf status;
    return !path.isEmpty() && g_stat(path.constData(), &status) == 0 &&
           status.st_size <= kLargestSubtitleFile &&
           g_file_get_contents(path.constData(), contents, length, nullptr);
}

// Read at the first start and kept: the source is started more than once
// while playbin sets it up.
gboolean start(GstBaseSrc* base) {
    NamidoSubtitleFileSrc* src = sourceOf(base);
    src->next = 0;
    if (src->subtitles)
        return TRUE;
    const QByteArray path = localPath(src->uri);
    gchar* contents = nullptr;
    gsize length = 0;
    if (!readSubtitleFile(path, &contents, &length)) {
        GST_ELEMENT_ERROR(base, RESOURCE, OPEN_READ, (nullptr), ("cannot read %s", src->uri));
        return FALSE;
    }
    const QString text = namido::media::subtitleText(QByteArray(contents, qsizetype(length)));
    g_free(contents);
    src->subtitles = new TimedSubtitles(namido::media::isSsaFile(QFile::decodeName(path))
                                            ? scriptCues(text)
                                            : textCues(text.toUtf8()));
    return TRUE;
}

gboolean stop(GstBaseSrc* /*base*/) {
    return TRUE;
}

GstCaps* getCaps(GstBaseSrc* base, GstCaps* filter) {
    NamidoSubtitleFileSrc* src = sourceOf(base);
    GstCaps* caps = src->subtitles ? gst_caps_ref(src->subtitles->caps.get())
                                   : gst_pad_get_pad_template_caps(GST_BASE_SRC_PAD(base));
    if (filter) {
        GstCaps* both = gst_caps_intersect_full(filter, caps, GST_CAPS_INTERSECT_FIRST);
        gst_caps_unref(caps);
        caps = both;
    }
    return caps;
}

gboolean isSeekable(GstBaseSrc* /*base*/) {
    return TRUE;
}

// From the first cue still shown at the segment's start (cues are in start
// order; the renderer clips one that began before it).
gboolean doSeek(GstBaseSrc* base, GstSegment* segment) {
    NamidoSubtitleFileSrc* src = sourceOf(base);
    segment->time = segment->start;
    if (!src->subtitles)
        return TRUE;
    const std::vector<TimedCue>& cues = src->subtitles->cues;
    std::size_t next = 0;
    while (next < cues.size() && cues[next].start + cues[next].duration <= segment->start)
        ++next;
    src->next = next;
    return TRUE;
}

GstFlowReturn create(GstBaseSrc* base, guint64 /*offset*/, guint /*size*/, GstBuffer** out) {
    NamidoSubtitleFileSrc* src = sourceOf(base);
    if (!src->subtitles || src->next >= src->subtitles->cues.size())
        return GST_FLOW_EOS;
    const TimedCue& cue = src->subtitles->cues[src->next++];
    GstBuffer* buffer = gst_buffer_new_memdup(cue.data.constData(), gsize(cue.data.size()));
    GST_BUFFER_PTS(buffer) = cue.start;
    if (cue.duration > 0)
        GST_BUFFER_DURATION(buffer) = cue.duration;
    *out = buffer;
    return GST_FLOW_OK;
}

void finalize(GObject* object) {
    NamidoSubtitleFileSrc* src = sourceOf(object);
    g_free(src->uri);
    delete src->subtitles;
    G_OBJECT_CLASS(namido_subtitle_file_src_parent_class)->finalize(object);
}

GstURIType uriType(GType /*type*/) {
    return GST_URI_SRC;
}

const gchar* const* uriProtocols(GType /*type*/) {
    static const gchar* const protocols[] = {kScheme, nullptr};
    return protocols;
}

gchar* getUri(GstURIHandler* handler) {
    return g_strdup(sourceOf(handler)->uri);
}

gboolean setUri(GstURIHandler* handler, const gchar* uri, GError** error) {
    if (localPath(uri).isEmpty()) {
        g_set_error(error, GST_URI_ERROR, GST_URI_ERROR_BAD_URI, "not a local subtitle file: %s",
                    uri);
        return FALSE;
    }
    NamidoSubtitleFileSrc* src = sourceOf(handler);
    g_free(src->uri);
    src->uri = g_strdup(uri);
    delete src->subtitles; // another file
    src->subtitles = nullptr;
    return TRUE;
}

void uriHandlerInit(gpointer iface, gpointer /*data*/) {
    auto* handler = static_cast<GstURIHandlerInterface*>(iface);
    handler->get_type = uriType;
    handler->get_protocols = uriProtocols;
    handler->get_uri = getUri;
    handler->set_uri = setUri;
}

} // namespace

static void namido_subtitle_file_src_class_init(NamidoSubtitleFileSrcClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = finalize;
    GstElementClass* elementClass = GST_ELEMENT_CLASS(klass);
    gst_element_class_add_static_pad_template(elementClass, &srcTemplate);
    gst_element_class_set_static_metadata(elementClass, "Subtitle file", "Source/File/Subtitle",
                                          "Reads a subtitle file as timed cues", "Namido");
    GstBaseSrcClass* baseClass = GST_BASE_SRC_CLASS(klass);
    baseClass->start = start;
    baseClass->stop = stop;
    baseClass->get_caps = getCaps;
    baseClass->is_seekable = isSeekable;
    baseClass->do_seek = doSeek;
    baseClass->create = create;
}

static void namido_subtitle_file_src_init(NamidoSubtitleFileSrc* src) {
    src->uri = nullptr;
    src->subtitles = nullptr;
    src->next = 0;
    gst_base_src_set_format(GST_BASE_SRC(src), GST_FORMAT_TIME);
}

namespace namido::media {

QByteArray subtitleFileUri(const QString& path) {
    static std::once_flag registered;
    std::call_once(registered, [] {
        gst_element_register(nullptr, kFactoryName, GST_RANK_NONE,
                             namido_subtitle_file_src_get_type());
    });
    const GCharPtr uri(gst_filename_to_uri(NativeFromPath(path).constData(), nullptr));
    if (!uri || !g_str_has_prefix(uri.get(), "file:"))
        return {};
    return QByteArray(kScheme) + QByteArray(uri.get() + std::strlen("file"));
}

} // namespace namido::media
