#include "media/preview/PreviewWorker.h"

#include "media/gst/Elements.h"
#include "media/gst/ThreadPriority.h"
#include "media/preview/PreviewPipeline.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>

namespace namido::media {

struct PreviewWorker::Shared {
    struct Request {
        quint64 serial = 0;
        qint64 time = 0;
    };
    enum class Next { Request, Idle, Stop };

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable ended;
    std::optional<Request> pending;
    bool stopping = false;
    bool finished = false;
    // Read by the pipeline's waits without the lock.
    std::atomic<bool> cancel{false};
    Deliver deliver;

    // Waits for a request; with the pipeline open, for a while only.
    Next next(bool pipelineOpen, Request& request) {
        std::unique_lock lock(mutex);
        const auto ready = [this] { return stopping || pending.has_value(); };
        if (pipelineOpen) {
            if (!wake.wait_for(lock, std::chrono::milliseconds(kIdleReleaseMs), ready))
                return Next::Idle;
        } else {
            wake.wait(lock, ready);
        }
        if (stopping)
            return Next::Stop;
        request = *std::exchange(pending, std::nullopt);
        return Next::Request;
    }

    // Under the lock, so that the owner's stop is never passed by a delivery.
    void answer(const Answer& answer) {
        const std::lock_guard lock(mutex);
        if (!stopping)
            deliver(answer);
    }

    void finish() {
        const std::lock_guard lock(mutex);
        finished = true;
        ended.notify_all();
    }
};

namespace {

struct Opened {
    std::unique_ptr<PreviewPipeline> pipeline;
    bool noVideo = false;
};

// A file that cannot give pictures (no video stream, no decoder for it, a
// failure or the bound) gives none for any later request either.
Opened openPipeline(const QByteArray& uri, const QSize& box, const std::atomic<bool>& cancel) {
    Opened opened;
    try {
        opened.pipeline = std::make_unique<PreviewPipeline>(uri, box);
    } catch (const MissingElement&) {
        opened.noVideo = true;
        return opened;
    }
    if (opened.pipeline->open(cancel) != PreviewPipeline::Opened::Ready) {
        opened.pipeline.reset();
        opened.noVideo = true;
    }
    return opened;
}

void run(const std::shared_ptr<PreviewWorker::Shared>& shared, const QByteArray& uri,
         const QSize& box) {
    using Shared = PreviewWorker::Shared;
    pthread_setname_np(pthread_self(), "preview");
    followMainThreadPriority(PreviewPipeline::kPriorityBelowMain);
    std::unique_ptr<PreviewPipeline> pipeline;
    bool noVideo = false;
    for (;;) {
        Shared::Request request;
        const Shared::Next next = shared->next(pipeline != nullptr, request);
        if (next == Shared::Next::Stop)
            break;
        if (next == Shared::Next::Idle) {
            pipeline.reset();
            continue;
        }
        if (!pipeline && !noVideo) {
            Opened opened = openPipeline(uri, box, shared->cancel);
            pipeline = std::move(opened.pipeline);
            noVideo = opened.noVideo;
        }
        PreviewWorker::Answer answer{request.serial, request.time, QImage(), noVideo};
        if (pipeline)
            answer.picture = pipeline->pictureAt(request.time, shared->cancel);
        shared->answer(answer);
    }
    pipeline.reset();
    shared->finish();
}

} // namespace

PreviewWorker::PreviewWorker(const QByteArray& uri, const QSize& box, Deliver deliver)
    : shared_(std::make_shared<Shared>()) {
    shared_->deliver = std::move(deliver);
    thread_ = std::thread([shared = shared_, uri, box] { run(shared, uri, box); });
}

PreviewWorker::~PreviewWorker() {
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
        shared_->pending.reset();
        shared_->cancel = true;
    }
    shared_->wake.notify_all();
    bool finished = false;
    {
        std::unique_lock lock(shared_->mutex);
        finished = shared_->ended.wait_for(lock, std::chrono::milliseconds(kStopBoundMs),
                                           [this] { return shared_->finished; });
    }
    if (finished)
        thread_.join();
    else
        thread_.detach(); // it holds what it uses, and ends once GStreamer lets it go
}

void PreviewWorker::ask(quint64 serial, qint64 time) {
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->pending = Shared::Request{serial, time};
    }
    shared_->wake.notify_one();
}

void PreviewWorker::drop() {
    const std::lock_guard lock(shared_->mutex);
    shared_->pending.reset();
}

} // namespace namido::media
