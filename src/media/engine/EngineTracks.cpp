// The streams of the open medium to choose among: the list as data, the
// audio stream played, the subtitle stream shown (or none) and the second
// subtitle line.
//
// The list follows playbin: its combiners tell (from streaming threads) when
// their inputs or their tags change, and the list is read again on the UI
// thread. Subtitle files beside the medium are entries after the medium's own
// streams; the one playbin plays is its text stream of that file.
#include "media/engine/EnginePrivate.h"
#include "media/pipeline/PlayStreams.h"
#include "media/subtitles/SubtitleFiles.h"
#include "unicode/wsFileOp.h"

#include <QFileInfo>

#include <atomic>

namespace namido::media {

namespace {

MediaStream mediaStreamOf(const PlayStream& stream) {
    MediaStream result;
    result.language = stream.language;
    result.title = stream.title;
    result.codec = stream.codec;
    result.channels = stream.channels;
    result.isDefault = stream.isDefault;
    result.bitmap = stream.bitmap;
    return result;
}

// A subtitle file's entry: its language from its name, its kind from its
// extension.
MediaStream subtitleFileStream(const QString& mediaPath, const QString& file) {
    MediaStream stream;
    stream.language = subtitleFileLanguage(ExtractFileNameW(mediaPath), ExtractFileNameW(file));
    stream.codec = QFileInfo(file).suffix().toUpper();
    stream.file = file;
    return stream;
}

bool isJapanese(const QString& language) {
    const QString code = language.section(QLatin1Char('-'), 0, 0).toLower();
    return code == QLatin1String("ja") || code == QLatin1String("jpn");
}

// playbin plays its first audio stream unless told otherwise: the one the
// container marks as default, else the first in Japanese, else the first.
// Chosen as the streams come, before any data flows (as the subtitle stream
// is, see EngineSubtitles.cpp).
void chooseAudioStream(GstElement* playbin, gpointer /*data*/) {
    const std::vector<PlayStream> streams = playStreams(playbin, PlayKind::Audio);
    int chosen = -1;
    int firstJapanese = -1;
    for (std::size_t i = 0; i < streams.size() && chosen < 0; ++i) {
        if (streams[i].isDefault)
            chosen = int(i);
        if (firstJapanese < 0 && isJapanese(streams[i].language))
            firstJapanese = int(i);
    }
    if (chosen < 0)
        chosen = firstJapanese;
    if (streams.size() > 1 && chosen >= 0)
        passPlayStream(playbin, PlayKind::Audio, chosen);
}

// The notices of playbin's combiners, carried to the UI thread; several in a
// row are read once.
struct StreamNotices {
    UiBridge* bridge;
    std::function<void()> read;
    std::atomic<bool> posted{false};
};

void onStreamNotice(GstElement* /*playbin*/, gpointer data) {
    auto* notices = static_cast<StreamNotices*>(data);
    if (notices->posted.exchange(true))
        return;
    notices->bridge->post([notices] {
        notices->posted = false;
        notices->read();
    });
}

void onStreamTagsNotice(GstElement* playbin, gint /*stream*/, gpointer data) {
    onStreamNotice(playbin, data);
}

void deleteNotices(gpointer data, GClosure* /*closure*/) {
    delete static_cast<StreamNotices*>(data);
}

// Every text stream's cues are kept from its first on (SubtitleInputs.h).
void watchTextInputs(GstElement* playbin, gpointer data) {
    auto* output = static_cast<SubtitleOutput*>(data);
    gint count = 0;
    g_object_get(playbin, "n-text", &count, nullptr);
    for (gint i = 0; i < count; ++i) {
        if (const PadPtr input = playStreamInput(playbin, PlayKind::Text, i))
            output->inputs().watch(input.get());
    }
}

} // namespace

void MediaEngine::Private::watchStreams() {
    // One notice object per graph; the closures of the last signal free it.
    auto* notices = new StreamNotices{bridge.get(), [this] { readStreams(); }};
    g_signal_connect(playbin(), "audio-changed", G_CALLBACK(chooseAudioStream), nullptr);
    if (graph.subtitles)
        g_signal_connect(playbin(), "text-changed", G_CALLBACK(watchTextInputs),
                         graph.subtitles.get());
    for (const char* signal : {"audio-changed", "text-changed"})
        g_signal_connect(playbin(), signal, G_CALLBACK(onStreamNotice), notices);
    g_signal_connect(playbin(), "audio-tags-changed", G_CALLBACK(onStreamTagsNotice), notices);
    g_signal_connect_data(playbin(), "text-tags-changed", G_CALLBACK(onStreamTagsNotice), notices,
                          deleteNotices, GConnectFlags(0));
}

// The list as it stands; nothing before the render, and nothing while a
// render waits (its messages may come from the graph before).
void MediaEngine::Private::readStreams() {
    if (!rendered || waiter)
        return;
    MediaStreams next;
    std::vector<TrackState::SubtitleSource> sources;
    if (mode == GraphMode::Dvd)
        readDvdStreams(next, sources);
    else
        readFileStreams(next, sources);
    const auto shownIndex = [&](const auto& matches) {
        for (std::size_t i = 0; i < sources.size(); ++i) {
            if (matches(sources[i]))
                return int(i);
        }
        return -1;
    };
    const int playing = activePlayStream(playbin(), PlayKind::Text);
    if (mode == GraphMode::Normal && !tracks.subtitlesOff && playing >= 0)
        next.subtitleShown = shownIndex([&](const auto& s) { return s.playStream == playing; });
    if (tracks.second)
        next.secondShown = shownIndex([&](const auto& s) { return s.sameAs(*tracks.second); });
    tracks.subtitleSources = std::move(sources);
    if (next == tracks.streams)
        return;
    tracks.streams = std::move(next);
    emit q->streamsChanged();
}

void MediaEngine::Private::readFileStreams(MediaStreams& streams,
                                           std::vector<TrackState::SubtitleSource>& sources) {
    for (const PlayStream& stream : playStreams(playbin(), PlayKind::Audio))
        streams.audio.append(mediaStreamOf(stream));
    streams.audioPlaying =
        tracks.queuedAudio.value_or(activePlayStream(playbin(), PlayKind::Audio));
    const std::vector<PlayStream> text = playStreams(playbin(), PlayKind::Text);
    int fileStream = -1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (playsSubtitleFile(int(i))) {
            fileStream = int(i);
            continue;
        }
        sources.push_back({int(i), int(streams.subtitles.size()), {}});
        streams.subtitles.append(mediaStreamOf(text[i]));
    }
    QStringList files = findSubtitleFiles(renderedPath);
    if (!subtitlePath.isEmpty() && !files.contains(subtitlePath))
        files.append(subtitlePath);
    for (const QString& file : files) {
        streams.subtitles.append(subtitleFileStream(renderedPath, file));
        sources.push_back({file == subtitlePath ? fileStream : -1, -1, file});
    }
}

void MediaEngine::Private::forgetStreams() {
    tracks = TrackState();
    forgetDvdStreams();
}

TrackState::Choices MediaEngine::Private::trackChoices() const {
    return {tracks.streams.audioPlaying, tracks.subtitlesOff, tracks.second};
}

void MediaEngine::Private::restoreTrackChoices(const TrackState::Choices& choices) {
    q->selectAudioStream(choices.audio);
    if (choices.subtitlesOff) {
        tracks.subtitlesOff = true;
        if (graph.subtitles)
            graph.subtitles->setHidden(true);
    }
    if (choices.second) {
        for (std::size_t i = 0; i < tracks.subtitleSources.size(); ++i) {
            if (tracks.subtitleSources[i].sameAs(*choices.second))
                q->selectSecondSubtitleStream(int(i));
        }
    }
    readStreams();
}

MediaStreams MediaEngine::streams() const {
    return d->tracks.streams;
}

void MediaEngine::selectAudioStream(int index) {
    if (!d->rendered || index < 0 || index >= d->tracks.streams.audio.size() ||
        index == d->tracks.streams.audioPlaying)
        return;
    if (d->mode != GraphMode::Dvd)
        keepAudioInStepAfterCombiner(d->playbin());
    if (d->mode == GraphMode::Dvd)
        d->selectDvdInput(PlayKind::Audio, index);
    else
        d->switchFileAudio(index);
    d->readStreams();
}

void MediaEngine::selectSubtitleStream(int index) {
    if (!d->rendered || index >= int(d->tracks.subtitleSources.size()))
        return;
    if (d->mode == GraphMode::Dvd) {
        d->selectDvdInput(PlayKind::Text, index);
        d->showDvdSubpictures(index >= 0);
        d->readStreams();
        return;
    }
    if (index < 0) {
        d->tracks.subtitlesOff = true;
        d->showFirstLine(false);
        d->readStreams();
        return;
    }
    const TrackState::SubtitleSource source = d->tracks.subtitleSources[std::size_t(index)];
    if (source.playStream < 0) {
        d->tracks.subtitlesOff = false;
        loadSubtitleFile(source.file);
        return;
    }
    d->tracks.subtitlesOff = false;
    d->switchTextStream(source.playStream);
    d->readStreams();
}

void MediaEngine::selectSecondSubtitleStream(int index) {
    if (!d->rendered || !d->graph.subtitles || index >= int(d->tracks.subtitleSources.size()))
        return;
    SecondSubtitleLine& line = d->graph.subtitles->secondLine();
    if (index < 0) {
        d->tracks.second.reset();
        line.hide();
    } else {
        if (d->tracks.streams.subtitles[index].bitmap)
            return; // pictures have no text to draw at the top
        const TrackState::SubtitleSource source = d->tracks.subtitleSources[std::size_t(index)];
        d->tracks.second = source;
        if (!source.file.isEmpty())
            line.showCues(secondLineCuesOfFile(ExpandFileNameW(source.file)));
        else if (const PadPtr input =
                     playStreamInput(d->playbin(), PlayKind::Text, source.playStream))
            line.showInput(input.get());
    }
    d->scheduleFrameRefresh();
    d->readStreams();
}

// The combiner passes the stream on from now, and the relay takes over its
// cues; a flush where the picture stands takes the old stream's cue away
// and passes on the new one's (also while playing: a seek's gap).
void MediaEngine::Private::switchTextStream(int playStream) {
    if (!graph.subtitles)
        return;
    if (const PadPtr input = playStreamInput(playbin(), PlayKind::Text, playStream))
        graph.subtitles->switchTo(input.get());
    passPlayStream(playbin(), PlayKind::Text, playStream);
    flushAfterCombiner(playbin(), PlayKind::Text);
    graph.subtitles->setHidden(false);
    showWhereThePictureStands();
}

// playbin's own switch hands the new stream on once it flows, and while
// paused it does not: the stream before waits in the paused sound output
// (where a flush from upstream would no longer reach it, past the combiner),
// the new one waits in the combiner for it. What comes after the combiner is
// flushed, the combiner passes the new stream on, and the medium prerolls
// again where it stands, with the new stream's sound.
//
// That flush comes from beside the streaming threads, not from upstream of
// them as a seek's does: a thread that enters playsink's input while the
// flush ends there has its events refused by the still flushing pad inside,
// which GStreamer turns into a stream error, and the pipeline never settles
// again. So the flush is made only while the streams stand still: before the
// new stream is passed on (passing it on wakes its thread), and never while a
// preroll is on its way (a seek, a pause, the previous switch), where the
// choice waits for the pipeline to settle; the newest of several is taken.
void MediaEngine::Private::switchPausedAudio(int playStream) {
    if (seekTarget || stepping ||
        gst_element_get_state(playbin(), nullptr, nullptr, 0) == GST_STATE_CHANGE_ASYNC) {
        tracks.queuedAudio = playStream;
        return;
    }
    tracks.queuedAudio.reset();
    flushAfterCombiner(playbin(), PlayKind::Audio);
    passPlayStream(playbin(), PlayKind::Audio, playStream);
    showWhereThePictureStands();
}

// The pipeline has settled: the audio choice made meanwhile is switched to.
// True when that starts another preroll.
bool MediaEngine::Private::switchQueuedAudio() {
    if (!tracks.queuedAudio)
        return false;
    const int chosen = *tracks.queuedAudio;
    tracks.queuedAudio.reset();
    if (chosen == activePlayStream(playbin(), PlayKind::Audio)) {
        readStreams();
        return false;
    }
    switchFileAudio(chosen);
    readStreams();
    return seekTarget.has_value();
}

void MediaEngine::Private::switchFileAudio(int playStream) {
    if (targetState() == GST_STATE_PLAYING) {
        tracks.queuedAudio.reset();
        g_object_set(playbin(), "current-audio", playStream, nullptr);
    } else {
        switchPausedAudio(playStream);
    }
}

void MediaEngine::Private::showFirstLine(bool shown) {
    if (graph.subtitles)
        graph.subtitles->setHidden(!shown);
    showWhereThePictureStands();
}

void MediaEngine::Private::showWhereThePictureStands() {
    frameRefresh.stop();
    if (const std::optional<qint64> at = knownPosition())
        seek(rate, *at, std::nullopt);
}

} // namespace namido::media
