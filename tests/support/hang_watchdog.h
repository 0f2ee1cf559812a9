#pragma once

// Ends the test program when a step that must complete on its own has not
// done so within a bound: a step that hangs the UI thread can be neither
// waited for nor interrupted from it. The step's name and the bound go to
// the error output, and the program ends with a failure at once.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace namido::test {

class HangWatchdog {
public:
    HangWatchdog(std::string step, std::chrono::milliseconds bound)
        : step_(std::move(step)), thread_([this, bound] { watch(bound); }) {}
    ~HangWatchdog() {
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    HangWatchdog(const HangWatchdog&) = delete;
    HangWatchdog& operator=(const HangWatchdog&) = delete;

private:
    void watch(std::chrono::milliseconds bound) {
        std::unique_lock lock(mutex_);
        if (changed_.wait_for(lock, bound, [this] { return done_; }))
            return;
        std::fprintf(stderr, "FAILED: %s did not complete within %lld ms\n", step_.c_str(),
                     static_cast<long long>(bound.count()));
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    }

    std::string step_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool done_ = false;
    std::thread thread_;
};

} // namespace namido::test
