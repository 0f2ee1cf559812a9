// What the open graph holds: its elements, the medium's tags, the video.
#include "media/engine/EnginePrivate.h"
#include "media/inspection/BackgroundInspection.h"
#include "media/inspection/MediaDetector.h"

namespace namido::media {

namespace {

// Gives nothing for a null list or a tag that is absent, so a caller can tell a missing tag from a
// value and try another one.
std::optional<QString> tagText(const GstTagList* tags, const char* tag) {
    gchar* value = nullptr;
    if (!tags || !gst_tag_list_get_string(tags, tag, &value))
        return std::nullopt;
    // The string handed out is a copy that belongs to the caller; it is freed on return, once
    // QString has made its own.
    const GCharPtr owned(value);
    return QString::fromUtf8(value);
}

} // namespace

// The tags of every stream playbin selected, merged with those the sinks posted.
TagListPtr streamTags(GstElement* playbin, const GstTagList* posted) {
    TagListPtr all(posted ? gst_tag_list_copy(posted) : gst_tag_list_new_empty());
    // The order of the kinds decides which tag wins below: video before audio before text.
    const struct {
        const char* count;
        const char* signal;
    } kinds[] = {
        {"n-video", "get-video-tags"}, {"n-audio", "get-audio-tags"}, {"n-text", "get-text-tags"}};
    for (const auto& kind : kinds) {
        gint streams = 0;
        g_object_get(playbin, kind.count, &streams, nullptr);
        for (gint i = 0; i < streams; ++i) {
            // Stays null when the stream has no tags; otherwise the signal hands over a list that
            // is owned here.
            GstTagList* tags = nullptr;
            g_signal_emit_by_name(playbin, kind.signal, i, &tags);
            if (!tags)
                continue;
            const TagListPtr stream(tags);
            // The merge makes a new list, and reset frees the old one only afterwards. KEEP lets
            // the values already gathered win: with a posted title "A" and a stream title "B", the
            // title stays "A".
            all.reset(gst_tag_list_merge(all.get(), stream.get(), GST_TAG_MERGE_KEEP));
        }
    }
    return all;
}

// An audio file (Ogg Vorbis, Opus) keeps its tags in its one stream, having
// no other place for them; in a film a stream's title names the stream.
TagListPtr mediumTags(GstElement* playbin, const GstTagList* container, const GstTagList* posted) {
    TagListPtr tags(container ? gst_tag_list_copy(container) : gst_tag_list_new_empty());
    gint videoStreams = 0;
    gint audioStreams = 0;
    g_object_get(playbin, "n-video", &videoStreams, "n-audio", &audioStreams, nullptr);
    // One video and one audio stream, or two audio streams without video, leave the container's
    // tags alone.
    if (videoStreams == 0 && audioStreams == 1) {
        const TagListPtr stream = streamTags(playbin, posted);
        // The container's value wins where both have the tag; the stream only fills gaps.
        tags.reset(gst_tag_list_merge(tags.get(), stream.get(), GST_TAG_MERGE_KEEP));
    }
    return tags;
}

void dumpGraph(GstElement* pipeline, const char* occasion) {
    // The occasion becomes part of the file name, and the time stamp put before it keeps repeated
    // dumps apart.
    const GCharPtr name(g_strdup_printf("namido3-%s", occasion));
    GST_DEBUG_BIN_TO_DOT_FILE_WITH_TS(GST_BIN(pipeline), GST_DEBUG_GRAPH_SHOW_ALL, name.get());
}

QList<GraphFilter> MediaEngine::filters() const {
    QList<GraphFilter> filters;
    if (d->isActive())
        appendGraphFilters(GST_BIN(d->playbin()), filters);
    return filters;
}

QStringList MediaEngine::filterNames() const {
    QStringList names;
    for (const GraphFilter& filter : filters())
        names << filter.name();
    return names;
}

ContentInfo MediaEngine::contentInfo() const {
    if (!d->rendered)
        return {};
    const TagListPtr tags = mediumTags(d->playbin(), d->containerTags.get(), d->tags.get());
    ContentInfo info;
    info.author = tagText(tags.get(), GST_TAG_ARTIST);
    info.title = tagText(tags.get(), GST_TAG_TITLE);
    info.copyright = tagText(tags.get(), GST_TAG_COPYRIGHT);
    info.description = tagText(tags.get(), GST_TAG_DESCRIPTION);
    // A comment stands in only when there is no description at all.
    if (!info.description)
        info.description = tagText(tags.get(), GST_TAG_COMMENT);
    return info;
}

QSize MediaEngine::videoSize() const {
    return d->videoSize;
}

MediaEngine::VideoStatistics MediaEngine::videoStatistics() const {
    // A graph without a frame sink has nothing to count and gives default statistics.
    if (!d->graph.frames)
        return {};
    const FrameSink::Statistics stats = d->graph.frames->statistics();
    return {stats.rendered, stats.dropped};
}

void MediaEngine::inspectStreams(const QString& path,
                                 std::function<void(QList<MediaTypeRecord>)> done) const {
    // Read now and captured by value: the callback never touches the engine, and a subtitle file
    // changed meanwhile does not alter the result.
    const bool withSubtitleFile = !subtitleFile().isEmpty();
    inspectStreamsInBackground(
        path, [withSubtitleFile, done = std::move(done)](QList<MediaTypeRecord> streams) {
            // The inspection is given the medium's path alone, so the separate subtitle file is
            // added after the streams found there.
            if (withSubtitleFile)
                streams += mediaTypeFromCaps(QStringLiteral("text/x-raw"));
            done(std::move(streams));
        });
}

} // namespace namido::media
