#include "media/SubtitleFileSource.h"

#include "media/GstPtr.h"
#include "media/SubtitleFiles.h"
#include "unicode/NativePaths.h"

#include <gst/base/gstbasesrc.h>

#include <glib/gstdio.h>

#include <QStringList>

#include <algorithm>
#include <cstring>
#include <mutex>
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

} // namespace namido::media

// --- The source element --------------------------------------------------
//
// One element for both kinds of file, told apart by the URI's scheme: a
// text file is served as bytes (the parser asks for them from the start again
// at a seek), a script as timed events.

struct NamidoSubtitleFileSrc {
    GstBaseSrc parent;
    gchar* uri;
    bool script;                      // an SSA/ASS script, by the URI's scheme
    QByteArray* text;                 // while started: the file's text in UTF-8
    namido::media::SsaScript* events; // while started, for a script
    int next;                         // the next event to push
};
struct NamidoSubtitleFileSrcClass {
    GstBaseSrcClass parent;
};

namespace {

constexpr const char* kTextScheme = "namido-subtitle";
constexpr const char* kScriptScheme = "namido-ssa";
constexpr const char* kFactoryName = "namidosubtitlefilesrc";

GstStaticPadTemplate srcTemplate =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS,
                            GST_STATIC_CAPS("application/x-subtitle; application/x-ass; "
                                            "application/x-ssa"));

void uriHandlerInit(gpointer iface, gpointer data);

} // namespace

G_DEFINE_TYPE_WITH_CODE(NamidoSubtitleFileSrc, namido_subtitle_file_src, GST_TYPE_BASE_SRC,
                        G_IMPLEMENT_INTERFACE(GST_TYPE_URI_HANDLER, uriHandlerInit))

namespace {

NamidoSubtitleFileSrc* sourceOf(gpointer object) {
    return reinterpret_cast<NamidoSubtitleFileSrc*>(object);
}

// The scheme of a URI the source takes, or null.
const char* schemeOf(const gchar* uri) {
    for (const char* scheme : {kScriptScheme, kTextScheme}) {
        const std::size_t length = std::strlen(scheme);
        if (uri && std::strncmp(uri, scheme, length) == 0 && uri[length] == ':')
            return scheme;
    }
    return nullptr;
}

// The file behind a URI of the source's schemes.
QByteArray localPath(const gchar* uri) {
    const char* scheme = schemeOf(uri);
    if (!scheme)
        return {};
    const QByteArray fileUri = QByteArray("file") + (uri + std::strlen(scheme));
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

gboolean start(GstBaseSrc* base) {
    NamidoSubtitleFileSrc* src = sourceOf(base);
    const QByteArray path = localPath(src->uri);
    gchar* contents = nullptr;
    gsize length = 0;
    if (!readSubtitleFile(path, &contents, &length)) {
        GST_ELEMENT_ERROR(base, RESOURCE, OPEN_READ, (nullptr), ("cannot read %s", src->uri));
        return FALSE;
    }
    const QString text = namido::media::subtitleText(QByteArray(contents, qsizetype(length)));
    g_free(contents);
    src->next = 0;
    if (src->script)
        src->events = new namido::media::SsaScript(namido::media::parseSsaScript(text));
    else
        src->text = new QByteArray(text.toUtf8());
    return TRUE;
}

gboolean stop(GstBaseSrc* base) {
    NamidoSubtitleFileSrc* src = sourceOf(base);
    delete src->text;
    src->text = nullptr;
    delete src->events;
    src->events = nullptr;
    return TRUE;
}

GstCaps* getCaps(GstBaseSrc* base, GstCaps* filter) {
    NamidoSubtitleFileSrc* src = sourceOf(base);
    GstCaps* caps = nullptr;
    if (src->events) {
        const namido::media::SsaScript& script = *src->events;
        GstBuffer* header = gst_buffer_new_memdup(script.header.constData(), script.header.size());
        caps = gst_caps_new_simple(script.v4Plus ? "application/x-ass" : "application/x-ssa",
                                   "codec_data", GST_TYPE_BUFFER, header, nullptr);
        gst_buffer_unref(header);
    } else if (src->text) {
        // The parser tells SubRip, WebVTT, SAMI and MicroDVD apart by the text.
        caps = gst_caps_new_empty_simple("application/x-subtitle");
    } else {
        caps = gst_pad_get_pad_template_caps(GST_BASE_SRC_PAD(base));
    }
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

gboolean getSize(GstBaseSrc* base, guint64* size) {
    NamidoSubtitleFileSrc* src = sourceOf(base);
    if (!src->text)
        return FALSE;
    *size = guint64(src->text->size());
    return TRUE;
}

// A script starts again at the first event still shown at the segment's
// start (events are in start order); text is read from any byte asked for.
gboolean doSeek(GstBaseSrc* base, GstSegment* segment) {
    NamidoSubtitleFileSrc* src = sourceOf(base);
    if (!src->script)
        return GST_BASE_SRC_CLASS(namido_subtitle_file_src_parent_class)->do_seek(base, segment);
    if (!src->events)
        return TRUE;
    const auto& events = src->events->events;
    const qint64 fromMs = qint64(segment->start / GST_MSECOND);
    int next = 0;
    while (next < events.size() && events[next].endMs <= fromMs)
        ++next;
    src->next = next;
    segment->time = segment->start;
    return TRUE;
}

// Pushed only: a type finder pulling the text would guess its type (and
// miss a short file) instead of taking the caps.
gboolean query(GstBaseSrc* base, GstQuery* query) {
    if (GST_QUERY_TYPE(query) != GST_QUERY_SCHEDULING)
        return GST_BASE_SRC_CLASS(namido_subtitle_file_src_parent_class)->query(base, query);
    gst_query_set_scheduling(query, GST_SCHEDULING_FLAG_SEEKABLE, 1, -1, 0);
    gst_query_add_scheduling_mode(query, GST_PAD_MODE_PUSH);
    return TRUE;
}

GstFlowReturn createText(NamidoSubtitleFileSrc* src, guint64 offset, guint size, GstBuffer** out) {
    const qsizetype length = src->text->size();
    if (offset >= guint64(length))
        return GST_FLOW_EOS;
    const qsizetype count = std::min<qsizetype>(qsizetype(size), length - qsizetype(offset));
    GstBuffer* buffer = gst_buffer_new_memdup(src->text->constData() + offset, gsize(count));
    GST_BUFFER_OFFSET(buffer) = offset;
    *out = buffer;
    return GST_FLOW_OK;
}

GstFlowReturn createEvent(NamidoSubtitleFileSrc* src, GstBuffer** out) {
    if (src->next >= src->events->events.size())
        return GST_FLOW_EOS;
    const namido::media::SsaEvent& event = src->events->events[src->next++];
    GstBuffer* buffer = gst_buffer_new_memdup(event.chunk.constData(), event.chunk.size());
    GST_BUFFER_PTS(buffer) = GstClockTime(event.startMs) * GST_MSECOND;
    GST_BUFFER_DURATION(buffer) = GstClockTime(event.endMs - event.startMs) * GST_MSECOND;
    *out = buffer;
    return GST_FLOW_OK;
}

GstFlowReturn create(GstBaseSrc* base, guint64 offset, guint size, GstBuffer** out) {
    NamidoSubtitleFileSrc* src = sourceOf(base);
    if (src->text)
        return createText(src, offset, size, out);
    if (src->events)
        return createEvent(src, out);
    return GST_FLOW_EOS;
}

void finalize(GObject* object) {
    NamidoSubtitleFileSrc* src = sourceOf(object);
    g_free(src->uri);
    delete src->text;
    delete src->events;
    G_OBJECT_CLASS(namido_subtitle_file_src_parent_class)->finalize(object);
}

GstURIType uriType(GType /*type*/) {
    return GST_URI_SRC;
}

const gchar* const* uriProtocols(GType /*type*/) {
    static const gchar* const protocols[] = {kTextScheme, kScriptScheme, nullptr};
    return protocols;
}

gchar* getUri(GstURIHandler* handler) {
    return g_strdup(sourceOf(handler)->uri);
}

// Set in the NULL state, before the source starts: the scheme decides what
// it serves, in bytes or in time.
gboolean setUri(GstURIHandler* handler, const gchar* uri, GError** error) {
    if (localPath(uri).isEmpty()) {
        g_set_error(error, GST_URI_ERROR, GST_URI_ERROR_BAD_URI, "not a local subtitle file: %s",
                    uri);
        return FALSE;
    }
    NamidoSubtitleFileSrc* src = sourceOf(handler);
    g_free(src->uri);
    src->uri = g_strdup(uri);
    src->script = schemeOf(uri) == kScriptScheme;
    gst_base_src_set_format(GST_BASE_SRC(src), src->script ? GST_FORMAT_TIME : GST_FORMAT_BYTES);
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
                                          "Reads a subtitle file as UTF-8 text or SSA/ASS events",
                                          "Namido");
    GstBaseSrcClass* baseClass = GST_BASE_SRC_CLASS(klass);
    baseClass->start = start;
    baseClass->stop = stop;
    baseClass->get_caps = getCaps;
    baseClass->is_seekable = isSeekable;
    baseClass->get_size = getSize;
    baseClass->do_seek = doSeek;
    baseClass->query = query;
    baseClass->create = create;
}

static void namido_subtitle_file_src_init(NamidoSubtitleFileSrc* src) {
    src->uri = nullptr;
    src->script = false;
    src->text = nullptr;
    src->events = nullptr;
    src->next = 0;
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
    return QByteArray(isSsaFile(path) ? kScriptScheme : kTextScheme) +
           QByteArray(uri.get() + std::strlen("file"));
}

} // namespace namido::media
