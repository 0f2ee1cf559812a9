#include "platform/FrameMemory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <thread>

namespace namido {
namespace {

long MinorFaultsOfThisThread() {
    struct rusage usage {};
    ::getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// A streaming thread's pattern: three 720p frames (1.4 MB each) written, then
// all freed, over and over. Returns the page faults of all rounds but the
// first, which has to fault its pages in once.
long FaultsOfRepeatedFrames() {
    constexpr size_t kFrame = 1280 * 720 * 3 / 2;
    long faults = 0;
    std::thread streaming([&] {
        long before = 0;
        for (int round = 0; round < 20; ++round) {
            if (round == 1)
                before = MinorFaultsOfThisThread();
            void* frames[3];
            for (void*& frame : frames) {
                frame = std::malloc(kFrame);
                std::memset(frame, round, kFrame);
            }
            for (void* frame : frames)
                std::free(frame);
        }
        faults = MinorFaultsOfThisThread() - before;
    });
    streaming.join();
    return faults;
}

// With the allocator left to its defaults each round hands the freed frames
// back to the system and faults all ~1000 of their pages in again.
TEST(FrameMemory, FreedFramesAreReusedWithoutPageFaults) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer has an allocator of its own";
#else
    KeepFrameMemory();
    EXPECT_LT(FaultsOfRepeatedFrames(), 100);
    ReturnFreeMemory();
#endif
}

} // namespace
} // namespace namido
