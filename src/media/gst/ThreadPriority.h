#pragma once

namespace namido::media {

// The calling thread takes the nice value the program's main thread has now,
// raised by `below` steps (up to the lowest priority there is): background
// work such as the seek bar's preview yields to playback that way. Linux
// keeps one per thread, and a thread starts with that of the thread that made
// it: GLib's thread pools start theirs with the priority the program had when
// the pool was made and reuse them, so the engine's worker threads take the
// priority option this way as they begin their work.
void followMainThreadPriority(int below = 0);

} // namespace namido::media
