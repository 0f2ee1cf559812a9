#pragma once

// The preview's own thread. It opens the file's preview pipeline at the first
// request, decodes one picture at a time (a request that comes meanwhile
// waits, and a newer one takes its place), lets the pipeline and its decoder's
// memory go after a while without requests, and hands each answer to
// `deliver` in its own thread.
//
// Its end never holds the owner for long: the destructor asks the thread to
// stop and waits a bounded time; a thread still held inside GStreamer then
// finishes on its own, and what it still decodes is delivered to no one.

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <functional>
#include <memory>
#include <thread>

namespace namido::media {

class PreviewWorker {
public:
    struct Answer {
        quint64 serial = 0;   // of the request answered
        qint64 time = 0;      // asked for, in 100-ns units
        QImage picture;       // null: no picture at that time
        bool noVideo = false; // the file has no video the preview can decode
    };
    using Deliver = std::function<void(const Answer&)>;

    // How long the destructor waits for the thread.
    static constexpr int kStopBoundMs = 1000;
    // How long the pipeline stays open without a request.
    static constexpr int kIdleReleaseMs = 10000;

    PreviewWorker(const QByteArray& uri, const QSize& box, Deliver deliver);
    ~PreviewWorker();
    PreviewWorker(const PreviewWorker&) = delete;
    PreviewWorker& operator=(const PreviewWorker&) = delete;

    // Asks for the picture at `time`, in place of a request not yet taken up.
    void ask(quint64 serial, qint64 time);
    // Forgets a request not yet taken up.
    void drop();

    struct Shared; // between the owner and the thread, which may outlive it

private:
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

} // namespace namido::media
