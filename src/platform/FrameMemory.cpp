#include "platform/FrameMemory.h"

#include <malloc.h>

namespace namido {

namespace {

// glibc's ceiling for the mapping threshold (half its 64 MiB heap size).
constexpr int kLargestHeapBlock = 32 * 1024 * 1024;
// Free memory at a heap's top is given back only beyond this.
constexpr int kKeptFreeMemory = 64 * 1024 * 1024;

} // namespace

void KeepFrameMemory() {
    ::mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
    ::mallopt(M_TRIM_THRESHOLD, kKeptFreeMemory);
}

void ReturnFreeMemory() {
    ::malloc_trim(0);
}

} // namespace namido
