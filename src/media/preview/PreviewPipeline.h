#pragma once

// The preview's own pipeline of a file: single small pictures at chosen
// times, decoded apart from playback.
//
// uridecodebin plugs nothing behind a stream that is not video (no audio
// decoder, no subtitle parser: such streams come out as they are and stay
// unlinked); the first video stream's decoder decodes with one thread; the
// picture is scaled into the preview's box in the decoder's own format and
// only then converted to BGRx, for an appsink that holds it in PAUSED. A
// picture is a flushing seek to the key frame nearest the time, in the
// key-unit trick mode, and the preroll that follows: one frame decoded, not
// every frame from the key frame to the time (which on a film with ten
// seconds between key frames would be hundreds), nor the frames after it
// that a decoder's reordering waits for.
//
// Every call blocks for a bounded time at most and returns early once
// `cancel` is set: it is meant for the preview's worker thread. The
// pipeline's streaming threads run below the priority of the program's main
// thread.

#include "media/gst/GstPtr.h"
#include <QByteArray>
#include <QImage>
#include <QSize>

#include <atomic>

namespace namido::media {

class PreviewPipeline {
public:
    // How many steps of nice the preview's threads stay below the main thread.
    static constexpr int kPriorityBelowMain = 10;

    enum class Opened { Ready, NoVideo, Failed };

    // Builds the pipeline of the file at `uri` for pictures fitting `box`.
    // Throws MissingElement when an element it needs is not installed.
    PreviewPipeline(const QByteArray& uri, const QSize& box);
    // Sets the pipeline to NULL, which waits for its streaming threads.
    ~PreviewPipeline();
    PreviewPipeline(const PreviewPipeline&) = delete;
    PreviewPipeline& operator=(const PreviewPipeline&) = delete;

    // Prerolls the file: Ready, or NoVideo when it has no video stream that
    // can be decoded, or Failed (an error, the bound, or `cancel`).
    Opened open(const std::atomic<bool>& cancel);
    struct Picture {
        QImage image; // opaque 32-bit RGB; null at the end of the stream
        // An error, the bound or `cancel`: the pipeline is of no more use.
        // (A decoder that reaches the end without a frame since the seek
        // fails so, and the demuxer after it takes no further seek.)
        bool failed = false;
    };
    // The picture at the key frame nearest `time` (100-ns units).
    Picture pictureAt(qint64 time, const std::atomic<bool>& cancel);

private:
    enum class Preroll { Done, NoVideo, Failed };
    Preroll waitForPreroll(int boundMs, const std::atomic<bool>& cancel);
    void linkVideo(GstPad* pad);
    void noMorePads();

    static void onPadAdded(GstElement* decoder, GstPad* pad, gpointer self);
    static void onNoMorePads(GstElement* decoder, gpointer self);

    ElementPtr pipeline_;
    GstElement* decoder_ = nullptr; // uridecodebin, owned by the pipeline
    GstElement* output_ = nullptr;  // scaler, converter and sink, owned by the pipeline
    GstElement* sink_ = nullptr;    // the appsink inside output_
    BusPtr bus_;
    std::atomic<bool> videoLinked_{false};
};

} // namespace namido::media
