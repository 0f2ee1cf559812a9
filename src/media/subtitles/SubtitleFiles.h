#pragma once

// Subtitle files beside a medium. Pure functions apart from the folder
// listing of findSubtitleFile.

#include <QString>
#include <QStringList>

namespace namido::media {

// A file whose extension is one of a subtitle file's (.srt, .ass, .ssa, .vtt,
// .smi, .sub), in any case.
bool isSubtitleFile(const QString& path);

// SSA/ASS files, which the engine reads itself (GStreamer's subtitle parser
// does not know them).
bool isSsaFile(const QString& path);

// The subtitle file among a folder's entries for a medium's file name: the
// same base name (in any case) with a subtitle extension, or with a language
// tag between them ("movie.ja.srt", "movie.jpn.ass"). A Japanese tag comes
// first, then no tag, then any other tag; within each, the extensions in the
// order above, then the name. Empty when there is none.
QString pickSubtitleFile(const QString& mediaFileName, const QStringList& entries);

// Every subtitle file among the entries for the medium, in that order, best
// first.
QStringList rankSubtitleFiles(const QString& mediaFileName, const QStringList& entries);

// The language tag a subtitle file's name carries after the medium's base
// name ("ja" of "movie.ja.srt" for "movie.mkv"); empty without one.
QString subtitleFileLanguage(const QString& mediaFileName, const QString& fileName);

// The subtitle file beside a medium (full path), empty when there is none;
// and all of them, best first.
QString findSubtitleFile(const QString& mediaPath);
QStringList findSubtitleFiles(const QString& mediaPath);

} // namespace namido::media
