#pragma once

// The video output of the pipeline: an appsink that delivers 32-bit BGRx frames
// scaled by GStreamer to the letter-box of the video area, before conversion
// (so the colour conversion runs on the small picture). Threads: the streaming
// thread only swaps the newest sample into a one-slot mailbox and, when no
// delivery is pending yet, posts one; everything else runs on the UI thread.
//
// The area's size is a limit put right behind the scaler (sizeLimit()), not
// on the appsink: frames scaled for the previous size are still on their way
// through playbin's video queue when the window changes, and the converters
// between the queue and the sink cannot scale. Were the appsink to refuse
// them, each of those converters would renegotiate its old-size input
// against the new limit, find nothing, and stop the stream. The appsink takes
// any size; the painter shows a stray frame of the old size scaled.

#include "media/gst/GstPtr.h"
#include "media/output/VideoFrame.h"
#include "media/pipeline/FrameTimes.h"

#include <QObject>
#include <QPointer>
#include <QSize>

#include <atomic>
#include <functional>
#include <mutex>

namespace namido::media {

class VideoWindow;

class FrameSink : public QObject {
    Q_OBJECT
public:
    // Takes an appsink and configures it. The frames carry their own times
    // (see FrameTimes.h), when `times` knows them.
    FrameSink(ElementPtr appsink, VideoWindow* window, std::shared_ptr<FrameTimes> times = nullptr,
              QObject* parent = nullptr);
    ~FrameSink() override;

    // The appsink; the pipeline takes its own reference.
    GstElement* element() const { return sink_.get(); }
    // The capsfilter that holds the scaler's output within the area, to be
    // linked right behind the scaler, in its thread; the pipeline takes its
    // own reference.
    GstElement* sizeLimit() const { return limit_.get(); }
    // Forgets any frame not yet shown (the window is cleared by its owner).
    void discardPending();
    // While held, frames are dropped as they come: a medium opened again
    // prerolls at its start before it is taken back to where it stood.
    void holdFrames(bool held);
    // The size the frames are scaled to, in device pixels.
    QSize targetSize() const { return target_; }
    // Called on the UI thread after the target size has changed.
    void setTargetSizeChanged(std::function<void()> callback);
    // Scales the frames to the window's size from now on. Called on each resize
    // of the (shown) window, and by the engine before a render.
    void followWindowSize();
    // The scaler's pictures will be turned upright behind it, a quarter turn
    // when `sideways` (Orientation.h): the limit then holds them to the area
    // turned. Called from a streaming thread.
    void setSideways(bool sideways);

    struct Statistics {
        quint64 rendered = 0;
        quint64 dropped = 0;
    };
    Statistics statistics() const;
    // The own stream time of the newest frame the sink has taken, in
    // nanoseconds (the frame on screen, or about to be); GST_CLOCK_TIME_NONE
    // before the first one.
    GstClockTime newestTime() const { return newestTime_.load(); }

    // Turns a sample into a frame that keeps the buffer mapped until the image
    // is released, with its own time when `times` knows it. Null frame for
    // anything but mapped 32-bit RGB.
    static VideoFrame toFrame(GstSample* sample, const FrameTimes* times = nullptr);
    // The own stream time of a sample's frame; GST_CLOCK_TIME_NONE when unknown.
    static GstClockTime streamTimeOf(GstSample* sample, const FrameTimes* times);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static GstFlowReturn onNewSample(GstElement* sink, gpointer self);
    static GstFlowReturn onNewPreroll(GstElement* sink, gpointer self);
    static GstPadProbeReturn onQuery(GstPad* pad, GstPadProbeInfo* info, gpointer self);
    void store(GstSample* sample);
    void deliver();

    QPointer<VideoWindow> window_;
    ElementPtr sink_;
    ElementPtr limit_;
    std::shared_ptr<FrameTimes> times_;
    QSize target_;
    std::function<void()> targetSizeChanged_;

    // Shared with the streaming threads.
    void applyLimit(); // with limitMutex_ held
    std::mutex limitMutex_;
    QSize limitArea_;       // guarded by limitMutex_
    bool sideways_ = false; // guarded by limitMutex_
    std::mutex mutex_;
    SamplePtr latest_; // guarded by mutex_
    std::atomic<bool> deliveryPending_{false};
    std::atomic<bool> held_{false};
    std::atomic<GstClockTime> newestTime_{GST_CLOCK_TIME_NONE};
};

} // namespace namido::media
