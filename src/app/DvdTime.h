#pragma once

// DVD time codes and the whole seconds the window works in.

#include "media/engine/MediaEngine.h"

namespace namido {

// hours × 3600 + minutes × 60 + seconds; the frames are ignored.
int DvdSeconds(const media::DvdTimecode& time);
// The time code of whole seconds, frames 0.
media::DvdTimecode DvdTimecodeOf(int seconds);

} // namespace namido
