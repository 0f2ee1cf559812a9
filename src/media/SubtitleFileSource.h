#pragma once

// Subtitle files beside a medium, read by the program and handed to playbin
// as its subtitle URI through sources of its own URI schemes:
//
// - text subtitle files (SubRip, WebVTT, SAMI, MicroDVD) as their text in
//   UTF-8, decoded once for the whole file by subtitleText (SubtitleFiles.h),
//   for GStreamer's subtitle parser; its own encoding guess works on pieces
//   of the file and takes ISO-8859-15 for Latin-1, and its type finder misses
//   a file of fewer than 129 bytes;
// - SSA/ASS scripts, which that parser does not read and GStreamer's ASS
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
