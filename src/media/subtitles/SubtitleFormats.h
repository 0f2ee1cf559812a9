#pragma once

// The text subtitle formats besides SSA/ASS, read by the program's own
// parsers into timed cues of Pango markup (SubtitleMarkup.h): SubRip,
// WebVTT, SAMI, MicroDVD, MPL2, SubViewer, TMPlayer and MPSub, told apart
// by their text whatever the file's extension. Each cue stands on its own: a
// cue whose time cannot be read, or is out of range (SubtitleTimes.h), is
// skipped and the rest are kept. Pure functions.

#include <QByteArray>
#include <QString>

#include <vector>

namespace namido::media {

enum class TextSubtitleFormat {
    Unknown,
    SubRip,
    WebVtt,
    Sami,
    MicroDvd,
    Mpl2,
    SubViewer,
    TmPlayer,
    MpSub,
};

// The format of a subtitle file's text, from its first lines.
TextSubtitleFormat textSubtitleFormat(const QString& text);

struct TextCue {
    qint64 startNs = 0;
    qint64 durationNs = 0; // more than 0; a cue that gives no end lasts until the next
    QByteArray markup;     // UTF-8, never empty
};

// The cues of a subtitle file's text, by start time; none for text of no
// format above. Cues without text are left out.
std::vector<TextCue> textSubtitleCues(const QString& text);

} // namespace namido::media
