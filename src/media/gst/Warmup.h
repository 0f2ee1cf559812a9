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
// overlaps with the building and first showing of the window. Before it
// starts (while the program has no other thread to read its environment),
// the subtitle text of GStreamer's own elements is given its Japanese
// default (useJapaneseSubtitleText()).
void warmUpPlugins();

// Unless the user has set it otherwise: subtitle text in a medium's own track
// that is not UTF-8 (old AVI and Matroska files carry Shift-JIS) is read as
// Shift-JIS before Latin-1, as the program reads subtitle files
// (subtitles/SubtitleText.h), where GStreamer's demuxers would take it for ISO-8859-15.
void useJapaneseSubtitleText();

} // namespace namido::media
