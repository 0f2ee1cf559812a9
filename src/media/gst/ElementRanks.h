#pragma once

namespace namido::media {

// Where GStreamer offers two elements for one kind of stream and its first
// choice fails now and then, the one that does not is preferred (for this
// process only). Done once, right after GStreamer is initialised.
void preferReliableElements();

} // namespace namido::media
