#pragma once

// The timed cues of a subtitle file beside a medium, read once for the whole
// file and served from memory by the program's own source
// (SubtitleFileSource.h):
//
// - text subtitle files (SubRip, WebVTT, SAMI, MicroDVD and others) decoded
//   by subtitleText (SubtitleText.h) and parsed by the program's own parsers
//   (SubtitleFormats.h), which tell the formats apart by the text and skip a
//   cue they cannot read, never the cues after it;
// - SSA/ASS scripts (SsaScript.h), which GStreamer's ASS renderer takes only
//   in the form Matroska carries them: the script's header as codec data,
//   then one timed buffer per event.

#include "media/gst/GstPtr.h"
#include "media/subtitles/SsaScript.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace namido::media {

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

// The cues of a subtitle file's text: an SSA/ASS script's events, or the
// cues of any other text as Pango markup. Cues without text are left out
// (they show nothing), so an empty file has none; garbage gives none either.
// GStreamer must be initialised.
TimedSubtitles subtitleFileCues(const QString& text, bool ssaScript);

} // namespace namido::media
