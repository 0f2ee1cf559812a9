#pragma once

namespace namido::media {

// Loads, in a background thread, the GStreamer plugins every graph uses, once
// per process. Loading the decoders' plugin alone (it registers every codec
// of the library) takes tens of milliseconds that the first open would
// otherwise spend before its first frame. Needs gst_init() done.
void warmUpPlugins();

} // namespace namido::media
