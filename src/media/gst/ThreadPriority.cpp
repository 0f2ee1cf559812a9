#include "media/gst/ThreadPriority.h"

#include <algorithm>
#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>

namespace namido::media {

namespace {

// The lowest priority Linux has.
constexpr int kLowestNice = 19;

} // namespace

// Reads the main thread's nice value by the process id, which is also its thread id on Linux.
void followMainThreadPriority(int below) {
    // -1 is a valid nice value too, so only errno tells failure.
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::getpid()));
    if (errno == 0)
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()),
                      std::min(nice + below, kLowestNice));
}

} // namespace namido::media
