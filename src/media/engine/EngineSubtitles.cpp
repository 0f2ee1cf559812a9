// Subtitle files, the subtitle stream shown, and loading a subtitle file for
// the medium that plays.
#include "media/engine/EngineErrors.h"
#include "media/engine/EnginePrivate.h"
#include "media/pipeline/PlayStreams.h"
#include "media/subtitles/SubtitleFileSource.h"
#include "media/subtitles/SubtitleFiles.h"
#include "unicode/NativePaths.h"
#include "unicode/wsFileOp.h"

namespace namido::media {

namespace {

// The stream-start flags of the stream that comes in at a pad of playbin.
GstStreamFlags streamFlags(GstPad* pad) {
    GstStreamFlags flags = GST_STREAM_FLAG_NONE;
    if (GstEvent* start = gst_pad_get_sticky_event(pad, GST_EVENT_STREAM_START, 0)) {
        gst_event_parse_stream_flags(start, &flags);
        gst_event_unref(start);
    }
    return flags;
}

// Whether an object is, or is inside, the element playing a URI.
bool isWithinUriElement(GstObject* object, const QByteArray& uri) {
    GstObject* current = object ? GST_OBJECT(gst_object_ref(object)) : nullptr;
    bool found = false;
    while (current && !found) {
        const GParamSpec* spec = g_object_class_find_property(G_OBJECT_GET_CLASS(current), "uri");
        if (spec && spec->value_type == G_TYPE_STRING) {
            gchar* value = nullptr;
            g_object_get(current, "uri", &value, nullptr);
            const GCharPtr owned(value);
            found = value && uri == value;
        }
        GstObject* parent = gst_object_get_parent(current);
        gst_object_unref(current);
        current = parent;
    }
    if (current)
        gst_object_unref(current);
    return found;
}

// The URI of the subtitle file of the render under way, for the streaming
// threads: kept on playbin (GObject's data is locked).
constexpr const char* kSubtitleUriKey = "namido-subtitle-uri";

// playbin shows its first text stream unless told otherwise: the subtitle
// file when there is one, else the stream the container marks as default,
// else the first one it does not mark as off. Chosen as each text stream
// comes, before any data flows: switching streams later, while a paused
// renderer holds a cue, would lock playbin's stream selector.
void chooseSubtitleStream(GstElement* playbin, gpointer /*data*/) {
    const auto* sidecar =
        static_cast<const QByteArray*>(g_object_get_data(G_OBJECT(playbin), kSubtitleUriKey));
    gint streams = 0;
    g_object_get(playbin, "n-text", &streams, nullptr);
    int chosen = -1;
    int firstDefault = -1;
    int firstNotOff = -1;
    for (gint i = 0; i < streams && chosen < 0; ++i) {
        const PadPtr pad = playStreamInput(playbin, PlayKind::Text, i);
        const PadPtr source(pad ? gst_pad_get_peer(pad.get()) : nullptr);
        if (!source)
            continue;
        if (sidecar && isWithinUriElement(GST_OBJECT(source.get()), *sidecar))
            chosen = i;
        const GstStreamFlags flags = streamFlags(source.get());
        if (firstDefault < 0 && (flags & GST_STREAM_FLAG_SELECT))
            firstDefault = i;
        if (firstNotOff < 0 && !(flags & GST_STREAM_FLAG_UNSELECT))
            firstNotOff = i;
    }
    if (chosen < 0)
        chosen = firstDefault >= 0 ? firstDefault : firstNotOff;
    if (streams > 1 && chosen >= 0)
        passPlayStream(playbin, PlayKind::Text, chosen);
}

void deleteUri(gpointer uri) {
    delete static_cast<QByteArray*>(uri);
}

} // namespace

QString MediaEngine::Private::subtitleFor(const QString& mediaPath, const QString& given) const {
    if (mode != GraphMode::Normal)
        return {};
    const QString path = given.isEmpty() ? findSubtitleFile(mediaPath) : given;
    return PlainFileExistsW(path) ? path : QString();
}

void MediaEngine::Private::useSubtitleFile(const QString& mediaPath, const QString& given) {
    if (!graph.subtitles)
        return;
    g_object_set_data(G_OBJECT(playbin()), kSubtitleUriKey, nullptr);
    const QString path = subtitleFor(mediaPath, given);
    if (path.isEmpty())
        return;
    const QByteArray uri = subtitleFileUri(ExpandFileNameW(path));
    if (uri.isEmpty())
        return;
    g_object_set(playbin(), "suburi", uri.constData(), nullptr);
    g_object_set_data_full(G_OBJECT(playbin()), kSubtitleUriKey, new QByteArray(uri), deleteUri);
    subtitlePath = path;
    subtitleUri = uri;
}

void watchSubtitleStreams(GstElement* playbin) {
    g_signal_connect(playbin, "text-changed", G_CALLBACK(chooseSubtitleStream), nullptr);
}

bool MediaEngine::Private::playsSubtitleFile(int textStream) const {
    if (subtitleUri.isEmpty())
        return false;
    const PadPtr input = playStreamInput(playbin(), PlayKind::Text, textStream);
    const PadPtr source(input ? gst_pad_get_peer(input.get()) : nullptr);
    return source && isWithinUriElement(GST_OBJECT(source.get()), subtitleUri);
}

// playsink refuses a text stream with nothing to draw it on (neither video
// nor a visualisation), but only when it has no text sink of its own to hand
// it to: with the relay it prerolls on nothing at all, and the medium would
// stand still at 0:00:00 for ever. It is refused with playsink's own error.
std::optional<EngineError> textWithoutPicture(GstElement* playbin) {
    gint video = 0;
    gint audio = 0;
    gint text = 0;
    g_object_get(playbin, "n-video", &video, "n-audio", &audio, "n-text", &text, nullptr);
    if (text == 0 || video > 0 || audio > 0)
        return std::nullopt;
    const char* message = g_dgettext("gst-plugins-base-1.0",
                                     "Can't play a text file without video or visualizations.");
    return EngineError(QString::fromUtf8(message),
                       errorCode(GST_STREAM_ERROR, GST_STREAM_ERROR_FORMAT));
}

bool MediaEngine::Private::comesFromSubtitleFile(GstMessage* message) const {
    return !subtitleUri.isEmpty() && isWithinUriElement(GST_MESSAGE_SRC(message), subtitleUri);
}

QString MediaEngine::subtitleFile() const {
    return d->subtitlePath;
}

void MediaEngine::loadSubtitleFile(const QString& path) {
    if (!d->rendered || d->mode != GraphMode::Normal || !d->graph.subtitles)
        return;
    const QString medium = d->renderedPath;
    const std::optional<qint64> at = d->knownPosition();
    const GstState target = d->targetState();
    const bool wasStopped = d->stopped;
    const TrackState::Choices choices = d->trackChoices();
    const auto repeating = d->repeatPart; // a part repeating goes on repeating
    renderFile(medium, path);
    d->repeatPart = repeating;
    d->restoreTrackChoices(choices);
    if (at && (*at > 0 || repeating))
        d->seek(d->rate, *at, std::nullopt);
    if (target == GST_STATE_PLAYING)
        run();
    else
        d->stopped = wasStopped;
}

bool MediaEngine::isSubtitleFile(const QString& path) {
    return media::isSubtitleFile(path);
}

} // namespace namido::media
