#include "media/subtitles/SubtitleFileSource.h"

#include "media/gst/GstPtr.h"
#include "media/subtitles/SubtitleFileCues.h"
#include "media/subtitles/SubtitleFiles.h"
#include "media/subtitles/SubtitleText.h"
#include "unicode/NativePaths.h"

#include <gst/base/gstbasesrc.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <QFile>

#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

using namido::media::TimedCue;
using namido::media::TimedSubtitles;

// --- The source element --------------------------------------------------
//
// A subtitle file read once, in the source's streaming thread as it first
// negotiates (never in the thread that opens the medium: reading, decoding
// and parsing a large file takes a while), and served as timed cues from
// memory; seekable to any time.

struct NamidoSubtitleFileSrc {
    GstBaseSrc parent;
    gchar* uri;
    TimedSubtitles* subtitles; // the file's, once read
    std::size_t next;          // the next cue to push, once found
    bool nextFound;            // else it is the first cue shown at segmentStart
    GstClockTime segmentStart;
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

// Read once and kept: the source is started more than once while playbin
// sets it up.
gboolean start(GstBaseSrc* base) {
    NamidoSubtitleFileSrc* src = sourceOf(base);
    src->next = 0;
    src->nextFound = false;
    src->segmentStart = 0;
    return TRUE;
}

// The caps of the file's kind, before it is read: its own come with it.
GstCaps* kindCaps(NamidoSubtitleFileSrc* src) {
    return gst_caps_from_string(namido::media::isSsaFile(QFile::decodeName(localPath(src->uri)))
                                    ? "application/x-ass; application/x-ssa"
                                    : "text/x-raw, format=(string)pango-markup");
}

// In the streaming thread, before the first cue: the file is read then.
gboolean negotiate(GstBaseSrc* base) {
    NamidoSubtitleFileSrc* src = sourceOf(base);
    if (!src->subtitles) {
        const QByteArray path = localPath(src->uri);
        const std::optional<QByteArray> bytes = namido::media::readSubtitleFile(path);
        if (!bytes) {
            GST_ELEMENT_ERROR(base, RESOURCE, OPEN_READ, (nullptr), ("cannot read %s", src->uri));
            return FALSE;
        }
        src->subtitles = new TimedSubtitles(
            namido::media::subtitleFileCues(namido::media::subtitleText(*bytes),
                                            namido::media::isSsaFile(QFile::decodeName(path))));
    }
    return GST_BASE_SRC_CLASS(namido_subtitle_file_src_parent_class)->negotiate(base);
}

gboolean stop(GstBaseSrc* /*base*/) {
    return TRUE;
}

GstCaps* getCaps(GstBaseSrc* base, GstCaps* filter) {
    NamidoSubtitleFileSrc* src = sourceOf(base);
    GstCaps* caps = src->subtitles ? gst_caps_ref(src->subtitles->caps.get()) : kindCaps(src);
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
// order; the renderer clips one that began before it), found in the
// streaming thread: the file may not have been read yet.
gboolean doSeek(GstBaseSrc* base, GstSegment* segment) {
    NamidoSubtitleFileSrc* src = sourceOf(base);
    segment->time = segment->start;
    src->segmentStart = segment->start;
    src->nextFound = false;
    return TRUE;
}

std::size_t firstCueShownAt(const std::vector<TimedCue>& cues, GstClockTime at) {
    std::size_t next = 0;
    while (next < cues.size() && cues[next].start + cues[next].duration <= at)
        ++next;
    return next;
}

GstFlowReturn create(GstBaseSrc* base, guint64 /*offset*/, guint /*size*/, GstBuffer** out) {
    NamidoSubtitleFileSrc* src = sourceOf(base);
    if (!src->subtitles)
        return GST_FLOW_EOS;
    if (!src->nextFound) {
        src->next = firstCueShownAt(src->subtitles->cues, src->segmentStart);
        src->nextFound = true;
    }
    if (src->next >= src->subtitles->cues.size())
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
    baseClass->negotiate = negotiate;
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
    src->nextFound = false;
    src->segmentStart = 0;
    gst_base_src_set_format(GST_BASE_SRC(src), GST_FORMAT_TIME);
}

namespace namido::media {

std::optional<QByteArray> readSubtitleFile(const QByteArray& path) {
    // A link may lead anywhere: only a plain file is read, without waiting
    // for a writer (a FIFO), and never past the largest a subtitle file is,
    // whatever size the file tells (a file of /proc tells none).
    const int fd =
        path.isEmpty() ? -1 : ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat status {};
    QByteArray bytes;
    bool whole = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    while (whole) {
        constexpr qsizetype kChunk = 64 * 1024;
        const qsizetype had = bytes.size();
        if (had > kLargestSubtitleFile) {
            whole = false;
            break;
        }
        bytes.resize(had + kChunk);
        const ssize_t got = ::read(fd, bytes.data() + had, size_t(kChunk));
        if (got < 0 && errno == EINTR) {
            bytes.resize(had);
            continue;
        }
        bytes.resize(had + std::max<qsizetype>(got, 0));
        if (got <= 0) {
            whole = got == 0;
            break;
        }
    }
    ::close(fd);
    return whole ? std::optional<QByteArray>(std::move(bytes)) : std::nullopt;
}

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
