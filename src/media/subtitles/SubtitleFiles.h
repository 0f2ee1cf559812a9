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

// The subtitle file beside a medium (full path), empty when there is none.
QString findSubtitleFile(const QString& mediaPath);

} // namespace namido::media
