// Decoder threads follow the processors this process may run on (as taskset
// or a container restricts them), not every processor of the machine.
#include "media/pipeline/GraphBuilder.h"

#include <sched.h>

#include <gtest/gtest.h>

#include <thread>

namespace namido::media {
namespace {

TEST(DecoderThreadsTest, TheUsableCoresAreThoseOfTheAffinity) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(usableCores(), CPU_COUNT(&all));
    // One processor of those allowed, in a thread of its own (the affinity
    // is a thread's, and threads started from it inherit it).
    int first = 0;
    while (!CPU_ISSET(first, &all))
        ++first;
    int seen = 0;
    std::thread([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        if (sched_setaffinity(0, sizeof one, &one) == 0)
            seen = usableCores();
    }).join();
    EXPECT_EQ(seen, 1);
}

TEST(DecoderThreadsTest, HdGetsAThreadAProcessorAndLargerPicturesWhatTheirRateNeeds) {
    struct Case {
        int width, height;
        double fps;
        int cores, threads;
    };
    const Case cases[] = {
        {1920, 1080, 30, 2, 2},  {1920, 1080, 24, 15, 4}, {640, 480, 25, 1, 1},
        {3840, 2160, 30, 4, 1},  {3840, 2160, 60, 4, 2},  {3840, 2160, 60, 1, 1},
        {7680, 4320, 30, 15, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " on " +
                     std::to_string(c.cores));
        EXPECT_EQ(decoderThreadsFor(c.width, c.height, c.fps, c.cores), c.threads);
    }
}

} // namespace
} // namespace namido::media
