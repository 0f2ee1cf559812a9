#pragma once

// Work that a streaming thread waits for but that neither a flush nor a state
// change may wait on. Deactivating a pad (every way down from PAUSED) and a
// flush both wait for the streaming thread to leave the element; a thread
// busy with work whose length the stream decides (hostile subtitle text)
// would hold them, and the window's thread with them, for as long as the
// work takes. So the work runs in a thread of its own, and the streaming
// thread waits for it where it can be let go: interrupt() ends the wait at
// once (and every later one, until resume()), the work finishes unseen and
// its result is dropped. The work holds nothing of the element: it gets its
// input and its tools by value.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace namido::media {

class DetachedWork {
public:
    DetachedWork() : shared_(std::make_shared<Shared>()) {}

    // The work's result; nothing when let go first (or already let go).
    template <typename Result> std::optional<Result> run(std::function<Result()> work) {
        struct Job {
            std::optional<Result> result;
        };
        const auto job = std::make_shared<Job>();
        const std::shared_ptr<Shared> shared = shared_;
        std::unique_lock lock(shared->mutex);
        if (shared->interrupted)
            return std::nullopt;
        auto finish = [shared, job, work = std::move(work)] {
            Result result = work();
            {
                const std::lock_guard done(shared->mutex);
                job->result = std::move(result);
            }
            shared->changed.notify_all();
        };
        try {
            std::thread(finish).detach();
        } catch (const std::system_error&) {
            // No thread to be had (the process is at its limit): the work is
            // done here, as it would be without this class.
            lock.unlock();
            finish();
            lock.lock();
        }
        shared->changed.wait(lock, [&] { return job->result || shared->interrupted; });
        return job->result ? std::move(job->result) : std::nullopt;
    }

    // From any thread: lets a waiting run() go at once, and refuses later
    // ones until resume().
    void interrupt() {
        {
            const std::lock_guard lock(shared_->mutex);
            shared_->interrupted = true;
        }
        shared_->changed.notify_all();
    }
    void resume() {
        const std::lock_guard lock(shared_->mutex);
        shared_->interrupted = false;
    }

private:
    // Outlives the object while a work it let go is still running.
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        bool interrupted = false;
    };
    std::shared_ptr<Shared> shared_;
};

} // namespace namido::media
