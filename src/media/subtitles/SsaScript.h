#pragma once

// SSA/ASS scripts as GStreamer's ASS renderer takes them, in the form
// Matroska carries them: the script's header as codec data, then one timed
// chunk per event. Pure functions.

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
// out of the events, a damaged one among them too, and so is an event whose
// times are out of range.
SsaScript parseSsaScript(const QString& text);

// A script's header (codec data) that declares the language of its text
// (`Language` in [Script Info], which libass shapes the text by), unless it
// declares one itself. language: a two-letter code, as libass reads it.
QByteArray withScriptLanguage(const QByteArray& header, const QByteArray& language);

} // namespace namido::media
