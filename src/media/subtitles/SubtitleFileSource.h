#pragma once

// Subtitle files beside a medium, handed to playbin as its subtitle URI
// through a source of the program's own URI scheme, which reads the file once
// at the start and serves its cues (SubtitleFileCues.h) from memory, seekable
// to any time. Left to playbin, GStreamer's subtitle parser guesses the
// encoding piece by piece (and takes ISO-8859-15 for Latin-1), its type
// finder misses a file of fewer than 129 bytes, its answer to a seek (reading
// the file again) races its own segment, and SSA/ASS files are not read at all.

#include <QByteArray>
#include <QString>

#include <optional>

namespace namido::media {

// Larger than any subtitle file: such a file is something else.
constexpr qsizetype kLargestSubtitleFile = 16 * 1024 * 1024;

// The bytes of a subtitle file: a plain file (behind any links) of at most
// kLargestSubtitleFile bytes, read to its end whatever size it tells;
// nothing for anything else.
std::optional<QByteArray> readSubtitleFile(const QByteArray& path);

// The URI that plays a subtitle file through the sources (registering them
// on first use; GStreamer must be initialised); empty for a path no URI takes.
QByteArray subtitleFileUri(const QString& path);

} // namespace namido::media
