#pragma once

// One line of text for one stream's media type, as the time display's tooltip
// shows it: "Video:YV12: YV12 720X480, 12 bits", "Audio:PCM:PCM, 44100 Hz,
// 16 Bits, 2 Ch". A pure function of the record; it never fails.

#include "media/inspection/MediaTypeRecord.h"

#include <QString>

namespace namido {

QString MediaTypeDescription(const media::MediaTypeRecord& type);

} // namespace namido
