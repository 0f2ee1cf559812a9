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

// The file's pipeline as the worker holds it: opened at the first request,
// made anew after a failure, and let go while no request comes.
class FilePictures {
public:
    FilePictures(const QByteArray& uri, const QSize& box, const std::atomic<bool>& cancel)
        : uri_(uri), box_(box), cancel_(cancel) {}

    bool isOpen() const { return pipeline_ != nullptr; }
    void release() { pipeline_.reset(); }
    bool noVideo() const { return noVideo_; }

    // Past the last key frame of a stream whose demuxer does not seek to key
    // frames (MPEG program and transport streams) the decoder reaches the
    // end without a picture: a place a little earlier has the last one.
    QImage pictureAt(qint64 time) {
        for (const qint64 back : kStepsBack) {
            if (!open())
                return QImage();
            const PreviewPipeline::Picture picture = pipeline_->pictureAt(time - back, cancel_);
            if (picture.failed)
                pipeline_.reset();
            if (!picture.image.isNull() || cancel_.load())
                return picture.image;
        }
        return QImage();
    }

private:
    // How far before the time asked for a picture is looked for, in turn.
    static constexpr qint64 kStepsBack[] = {0, 10'000'000, 50'000'000};

    // A file that cannot give pictures (no video stream, no decoder for it, a
    // failure or the bound at its opening) gives none for any later request.
    bool open() {
        if (pipeline_ || noVideo_)
            return !noVideo_;
        try {
            pipeline_ = std::make_unique<PreviewPipeline>(uri_, box_);
        } catch (const MissingElement&) {
            noVideo_ = true;
            return false;
        }
        if (pipeline_->open(cancel_) != PreviewPipeline::Opened::Ready) {
            pipeline_.reset();
            noVideo_ = true;
        }
        return !noVideo_;
    }

    const QByteArray uri_;
    const QSize box_;
    const std::atomic<bool>& cancel_;
    std::unique_ptr<PreviewPipeline> pipeline_;
    bool noVideo_ = false;
};

void run(const std::shared_ptr<PreviewWorker::Shared>& shared, const QByteArray& uri,
         const QSize& box) {
    using Shared = PreviewWorker::Shared;
    pthread_setname_np(pthread_self(), "preview");
    followMainThreadPriority(PreviewPipeline::kPriorityBelowMain);
    FilePictures pictures(uri, box, shared->cancel);
    for (;;) {
        Shared::Request request;
        const Shared::Next next = shared->next(pictures.isOpen(), request);
        if (next == Shared::Next::Stop)
            break;
        if (next == Shared::Next::Idle) {
            pictures.release();
            continue;
        }
        const QImage picture = pictures.pictureAt(request.time);
        shared->answer({request.serial, request.time, picture, pictures.noVideo()});
    }
    pictures.release();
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
