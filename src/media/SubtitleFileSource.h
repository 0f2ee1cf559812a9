#pragma once

// Subtitle files beside a medium, read by the program and handed to playbin
// as its subtitle URI through a source of the program's own URI scheme, which
// serves them as timed cues from memory:
//
// - text subtitle files (SubRip, WebVTT, SAMI, MicroDVD) decoded once for the
//   whole file by subtitleText (SubtitleFiles.h) and parsed at once by
//   GStreamer's subtitle parser. Left to playbin, that parser guesses the
//   encoding piece by piece (and takes ISO-8859-15 for Latin-1), its type
//   finder misses a file of fewer than 129 bytes, and its answer to a seek
//   (reading the file again) races its own segment;
// - SSA/ASS scripts, which that parser does not read, and GStreamer's ASS
//   renderer takes only in the form Matroska carries them: the script's
//   header as codec data, then one timed buffer per event.

#include <QByteArray>
#include <QList>
#include <QString>

namespace namido::media {

// One event of a script, as the ASS renderer takes it.
struct SsaEvent {
    qint64 startMs = 0;
    qint64 endMs = 0;
    QByteArray chunk; // "ReadOrder,Layer,Style,Name,...,Text" in UTF-8
};

struct SsaScript {
    QByteArray header;      // everything before the events, with the events' Format line
    bool v4Plus = false;    // ASS ([V4+ Styles]) rather than SSA
    QList<SsaEvent> events; // by start time
};

// Parses a script's text (any line ends); lines that are no event are left
// out of the events, a damaged one among them too.
SsaScript parseSsaScript(const QString& text);

// The URI that plays a subtitle file through the sources (registering them
// on first use; GStreamer must be initialised); empty for a path no URI takes.
QByteArray subtitleFileUri(const QString& path);

} // namespace namido::media
