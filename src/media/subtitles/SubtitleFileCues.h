#pragma once

// The timed cues of a subtitle file beside a medium, read once for the whole
// file and served from memory by the program's own source
// (SubtitleFileSource.h):
//
// - text subtitle files (SubRip, WebVTT, SAMI, MicroDVD) decoded by
//   subtitleText (SubtitleFiles.h) and parsed by GStreamer's subtitle parser,
//   which tells the formats apart by the text;
// - SSA/ASS scripts, which that parser does not read, and GStreamer's ASS
//   renderer takes only in the form Matroska carries them: the script's
//   header as codec data, then one timed buffer per event.

#include "media/gst/GstPtr.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <vector>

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

struct TimedCue {
    GstClockTime start = 0;
    GstClockTime duration = 0; // 0: until the next cue
    QByteArray data;           // never empty
};

// A subtitle file as the renderer takes it: caps and cues in time order.
struct TimedSubtitles {
    CapsPtr caps;
    std::vector<TimedCue> cues;
};

// The cues of a subtitle file's text: an SSA/ASS script's events, or what
// GStreamer's subtitle parser finds in any other text. Cues without text are
// left out (they show nothing), so an empty file has none; garbage gives none
// either. GStreamer must be initialised.
TimedSubtitles subtitleFileCues(const QString& text, bool ssaScript);

} // namespace namido::media
