#pragma once

// The streams of the open medium that the user may choose among, as data:
// what MediaEngine::streams() gives and streamsChanged() announces.

#include <QList>
#include <QString>

namespace namido::media {

struct MediaStream {
    // The stream's language code as the medium tags it (ISO 639-1 "ja" or
    // 639-2 "jpn"); for a subtitle file, the tag of its name ("movie.ja.srt");
    // empty when nothing tells.
    QString language;
    QString title;          // the stream's own title, if the container gives one
    QString codec;          // a short name: "AAC", "AC-3", "Text", "ASS", "VobSub"
    int channels = 0;       // audio; 0 when unknown
    bool isDefault = false; // the container marks it as the one to play
    bool bitmap = false;    // subtitles drawn from pictures (DVD, Blu-ray, DVB)
    QString file;           // a subtitle file's path; empty for the medium's own stream
    bool operator==(const MediaStream&) const = default;
};

struct MediaStreams {
    QList<MediaStream> audio;
    // The medium's own subtitle streams, then the subtitle files beside it
    // and the one loaded for it.
    QList<MediaStream> subtitles;
    int audioPlaying = -1;  // index into audio; -1 with none
    int subtitleShown = -1; // index into subtitles; -1: none shown
    int secondShown = -1;   // the second line, at the top; -1: none
    // A DVD title's camera angles: their number (0 or 1: one angle, nothing to
    // choose) and the one shown, from 1.
    int angles = 0;
    int angle = 0;
    bool operator==(const MediaStreams&) const = default;
};

} // namespace namido::media
