#pragma once

// How the C library's allocator treats the big blocks that decoded video
// frames live in.

namespace namido {

// Keeps blocks up to 32 MiB (a 4K frame) on the allocator's heaps and leaves
// freed memory there for the next frame. By default glibc hands the top of a
// heap back to the system as soon as a frame is freed and takes it again, page
// fault by page fault, for the next one: copying a decoded 720p frame into
// fresh pages then costs as much as decoding it. Call once at start.
void KeepFrameMemory();

// Hands the memory the allocator kept back to the system: when a medium has
// closed and its frames are gone.
void ReturnFreeMemory();

} // namespace namido
