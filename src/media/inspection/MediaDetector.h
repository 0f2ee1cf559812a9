#pragma once

// The media detector: what each stream of a file is, as the published Windows
// media-type record (see MediaTypeRecord.h). It inspects the file on its own,
// apart from the playing graph.

#include "media/inspection/MediaTypeRecord.h"

#include <QList>
#include <QString>

namespace namido::media {

// One record per stream of the file, in the container's order; a stream that
// a parser or a nested demuxer unfolds (AC-3 inside a program stream, MP3
// behind its ID3 tag) is described as it finally comes out. Empty when the
// file cannot be inspected. Blocks the caller for at most a few seconds.
QList<MediaTypeRecord> streamMediaTypes(const QString& path);

// The record for one stream's caps in GStreamer's text form
// ("audio/x-raw, format=(string)S16LE, rate=(int)44100, channels=(int)2"),
// held by a container of `containerCaps` ("video/mpegts, systemstream=true"),
// or by none when that is empty: the container decides how some audio is named.
MediaTypeRecord mediaTypeFromCaps(const QString& caps, const QString& containerCaps = {});

} // namespace namido::media
