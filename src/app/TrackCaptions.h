#pragma once

// What the 音声 and 字幕 submenus and the track keys say of a stream, and the
// rules of the choices the window keeps in the state file. Pure functions of
// the engine's stream data (MediaStreams).

#include "media/engine/MediaEngine.h"
#include "unicode/ProgramState.h"

#include <QList>
#include <QString>

#include <optional>

namespace namido {

// The Japanese name of a language a stream is tagged with (ISO 639-1 or
// 639-2, with or without a region: "ja", "jpn", "en-US", "ger"): 日本語,
// 英語, ... for the common ones; the code as given for any other; empty for
// none and for "undetermined" (und), "no language" (zxx) and the like.
QString LanguageName(const QString& code);

// An entry's caption: its number from 1, its language, its title, and what
// it is in brackets: "1: 日本語 — AAC 2ch", "2: 英語 Commentary — AAC 1ch",
// "3: 日本語 — movie.ja.srt" (a subtitle file, by its name); without a
// language or title, "4: AC-3". Nothing of it is an access key.
QString StreamCaption(int index, const media::MediaStream& stream);

// The menu text of an entry: the caption with its number as the access key
// for the first nine ("&1: ..."), "&" of the stream's own text doubled.
QString StreamMenuText(int index, const media::MediaStream& stream);

// A DVD camera angle's entry: "アングル 2".
QString AngleCaption(int angle);

// What the picture says (and screen readers hear) after a choice by menu or
// key: "音声 1: 日本語 — AAC 2ch", "字幕 表示しない", "第2字幕 2: 英語 — Text".
QString AudioChosenText(const media::MediaStreams& streams);
QString SubtitleChosenText(const media::MediaStreams& streams);
QString SecondSubtitleChosenText(const media::MediaStreams& streams);
QString AngleChosenText(int angle);

// The next choice of a key that steps through them: the next audio stream
// (back to the first after the last; -1 with none), the next subtitle choice
// (none, then each stream in turn, then none again).
int NextAudioStream(int playing, qsizetype count);
int NextSubtitleChoice(int shown, qsizetype count);

// A stream as a choice kept in the state file (its number counts among the
// medium's own streams of its kind; -1 for a subtitle file), and the streams
// of a kind the medium offers, as such choices, in the engine's order.
TrackChoice ChoiceOf(TrackKind kind, const media::MediaStream& stream, int index);
QList<TrackChoice> OfferedChoices(TrackKind kind, const media::MediaStreams& streams);
// The entry a choice names among the engine's streams of its kind: -1 for
// "off", nothing when it names none.
std::optional<int> EntryOfChoice(const TrackChoice& choice, const media::MediaStreams& streams);

} // namespace namido
