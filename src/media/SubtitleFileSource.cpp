/*
 * Serves one subtitle file to GStreamer as a time-based, seekable source element whose buffers
 * come from memory. subtitleFileUri registers the element and turns a path into a URI of its
 * scheme; setUri stores such a URI, start decodes the file behind it into cues, and create pushes
 * them one at a time. The index next ties these together: start and doSeek place it, create
 * advances it. Parsed cues outlive a stop and are dropped when another URI is set or the element
 * is finalized.
 */
#include "media/SubtitleFileSource.h"

#include "media/GstPtr.h"
#include "media/SubtitleFileCues.h"
#include "media/SubtitleFiles.h"
#include "media/SubtitleText.h"
#include "unicode/NativePaths.h"

#include <gst/base/gstbasesrc.h>

#include <glib/gstdio.h>

#include <QFile>

#include <cstring>
#include <mutex>
#include <vector>

using namido::media::TimedCue;
using namido::media::TimedSubtitles;

// --- The source element --------------------------------------------------
//
// A subtitle file read at the start, served as timed cues from memory;
// seekable to any time.

struct NamidoSubtitleFileSrc {
    // Must stay the first member: sourceOf and the GObject casts treat a pointer to the base
    // object as a pointer to this struct.
    GstBaseSrc parent;
    gchar* uri;
    TimedSubtitles* subtitles; // the file's, once read
    // Once it equals the number of cues, create answers with end of stream.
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
    // The colon test rejects a longer scheme that merely begins with this one. Reading uri[length]
    // is in bounds, since the prefix matched and at worst the terminator follows.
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
    // The order matters: the size is checked before anything is loaded into memory. A file of
    // exactly 16 MiB still passes. On success the caller owns contents and releases it with
    // g_free.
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
    // The QByteArray copies the bytes, so the GLib buffer can be freed right after the decoding.
    const QString text = namido::media::subtitleText(QByteArray(contents, qsizetype(length)));
    g_free(contents);
    src->subtitles = new TimedSubtitles(
        namido::media::subtitleFileCues(text, namido::media::isSsaFile(QFile::decodeName(path))));
    return TRUE;
}

// Frees nothing, so that the next start only has to rewind.
gboolean stop(GstBaseSrc* /*base*/) {
    return TRUE;
}

GstCaps* getCaps(GstBaseSrc* base, GstCaps* filter) {
    NamidoSubtitleFileSrc* src = sourceOf(base);
    // Before the file is read the pad template's caps stand in for the cues' own. Both branches
    // yield a reference owned here, which is either returned or released below.
    GstCaps* caps = src->subtitles ? gst_caps_ref(src->subtitles->caps.get())
                                   : gst_pad_get_pad_template_caps(GST_BASE_SRC_PAD(base));
    if (filter) {
        // With the filter first, the result keeps the filter's order of preference.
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
    // Cue times count from the beginning of the file, so stream time and segment start are the
    // same.
    segment->time = segment->start;
    // Without cues there is nothing to place; start sets next to 0 itself.
    if (!src->subtitles)
        return TRUE;
    const std::vector<TimedCue>& cues = src->subtitles->cues;
    std::size_t next = 0;
    // A cue starting at 1000 and lasting 2000 is skipped by a seek to 3000, because its end is not
    // after the target, but kept by a seek to 2999. A target behind the last cue leaves next at
    // the end, and create then reports end of stream.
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
    // The buffer gets its own copy of the data, because it may still be in use downstream when
    // setUri or finalize deletes the cues.
    GstBuffer* buffer = gst_buffer_new_memdup(cue.data.constData(), gsize(cue.data.size()));
    GST_BUFFER_PTS(buffer) = cue.start;
    // Otherwise the duration stays unset, which GStreamer reads as unknown rather than as zero.
    if (cue.duration > 0)
        GST_BUFFER_DURATION(buffer) = cue.duration;
    *out = buffer;
    return GST_FLOW_OK;
}

void finalize(GObject* object) {
    NamidoSubtitleFileSrc* src = sourceOf(object);
    g_free(src->uri);
    delete src->subtitles;
    // Chained up last, since the parent's finalize ends the life of the instance.
    G_OBJECT_CLASS(namido_subtitle_file_src_parent_class)->finalize(object);
}

GstURIType uriType(GType /*type*/) {
    return GST_URI_SRC;
}

const gchar* const* uriProtocols(GType /*type*/) {
    // Static, because the interface hands out the array without passing ownership; the null marks
    // its end.
    static const gchar* const protocols[] = {kScheme, nullptr};
    return protocols;
}

gchar* getUri(GstURIHandler* handler) {
    // The caller frees the copy; with no URI set, g_strdup passes the null on.
    return g_strdup(sourceOf(handler)->uri);
}

gboolean setUri(GstURIHandler* handler, const gchar* uri, GError** error) {
    // Checked before any field changes, so a rejected URI leaves the previous one and its cues in
    // place.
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
    // Makes the base class keep its segment in time instead of bytes, which is what lets doSeek
    // compare segment->start with cue times.
    gst_base_src_set_format(GST_BASE_SRC(src), GST_FORMAT_TIME);
}

namespace namido::media {

QByteArray subtitleFileUri(const QString& path) {
    static std::once_flag registered;
    // Registration comes before any URI is returned, so playbin can find an element for the
    // scheme; call_once keeps concurrent first callers from registering twice.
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
