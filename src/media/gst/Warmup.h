#pragma once

namespace namido::media {

// Initialises GStreamer once per process (reading its registry takes tens of
// milliseconds); a caller arriving while the warm-up thread does it waits for
// it. Every path of the engine into GStreamer calls this first.
void initGStreamer();

// Starts, once per process, a background thread that initialises GStreamer
// and loads the plugins every graph uses. Loading the decoders' plugin alone
// (it registers every codec of the library) takes tens of milliseconds that
// the first open would otherwise spend before its first frame; done here, it
// overlaps with the building and first showing of the window.
void warmUpPlugins();

} // namespace namido::media
