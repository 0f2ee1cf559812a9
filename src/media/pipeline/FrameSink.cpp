#include "media/pipeline/FrameSink.h"

#include "media/output/VideoWindow.h"

#include <gst/app/gstappsink.h>
#include <gst/video/video.h>

#include <QEvent>

#include <cmath>

namespace namido::media {

namespace {

// Like a video sink: late frames are dropped and reported upstream (QoS), so a
// decoder that cannot keep up skips frames instead of falling behind.
constexpr GstClockTime kMaxLateness = 20 * GST_MSECOND;

CapsPtr framesCaps(const QSize& target) {
    return CapsPtr(gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", "width",
                                       GST_TYPE_INT_RANGE, 1, std::max(1, target.width()), "height",
                                       GST_TYPE_INT_RANGE, 1, std::max(1, target.height()),
                                       "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr));
}

// The mapped buffer behind an image; unmapped when the image lets go.
struct MappedFrame {
    GstVideoFrame frame;
};

void releaseMappedFrame(void* data) {
    auto* mapped = static_cast<MappedFrame*>(data);
    gst_video_frame_unmap(&mapped->frame);
    delete mapped;
}

} // namespace

FrameSink::FrameSink(ElementPtr appsink, VideoWindow* window, std::shared_ptr<FrameTimes> times,
                     QObject* parent)
    : QObject(parent), window_(window), sink_(std::move(appsink)), times_(std::move(times)) {
    g_object_set(sink_.get(), "sync", TRUE, "qos", TRUE, "max-lateness",
                 static_cast<gint64>(kMaxLateness), "enable-last-sample", FALSE, "max-buffers", 1,
                 "drop", TRUE, "emit-signals", FALSE, nullptr);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_preroll = [](GstAppSink* sink, gpointer self) {
        return onNewPreroll(GST_ELEMENT(sink), self);
    };
    callbacks.new_sample = [](GstAppSink* sink, gpointer self) {
        return onNewSample(GST_ELEMENT(sink), self);
    };
    gst_app_sink_set_callbacks(GST_APP_SINK(sink_.get()), &callbacks, this, nullptr);
    followWindowSize();
    if (window_)
        window_->installEventFilter(this);
}

FrameSink::~FrameSink() {
    // The pipeline is down by now; a callback can no longer arrive.
    if (window_)
        window_->removeEventFilter(this);
}

void FrameSink::setTargetSizeChanged(std::function<void()> callback) {
    targetSizeChanged_ = std::move(callback);
}

void FrameSink::discardPending() {
    const std::lock_guard lock(mutex_);
    latest_.reset();
    newestTime_.store(GST_CLOCK_TIME_NONE);
}

FrameSink::Statistics FrameSink::statistics() const {
    GstStructure* stats = nullptr;
    g_object_get(sink_.get(), "stats", &stats, nullptr);
    Statistics result;
    if (stats) {
        guint64 value = 0;
        if (gst_structure_get_uint64(stats, "rendered", &value))
            result.rendered = value;
        if (gst_structure_get_uint64(stats, "dropped", &value))
            result.dropped = value;
        gst_structure_free(stats);
    }
    return result;
}

GstFlowReturn FrameSink::onNewSample(GstElement* sink, gpointer self) {
    if (GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink)))
        static_cast<FrameSink*>(self)->store(sample);
    return GST_FLOW_OK;
}

GstFlowReturn FrameSink::onNewPreroll(GstElement* sink, gpointer self) {
    if (GstSample* sample = gst_app_sink_pull_preroll(GST_APP_SINK(sink)))
        static_cast<FrameSink*>(self)->store(sample);
    return GST_FLOW_OK;
}

void FrameSink::holdFrames(bool held) {
    held_.store(held);
    if (held)
        discardPending();
}

GstClockTime FrameSink::streamTimeOf(GstSample* sample, const FrameTimes* times) {
    const GstSegment* segment = gst_sample_get_segment(sample);
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (!segment || !buffer || !GST_BUFFER_PTS_IS_VALID(buffer))
        return GST_CLOCK_TIME_NONE;
    // A frame that begins before the segment (one no decoder cut to it: raw
    // video) has its time there too.
    guint64 streamTime = 0;
    if (gst_segment_to_stream_time_full(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer),
                                        &streamTime) != 1)
        return GST_CLOCK_TIME_NONE;
    return times ? times->ownTime(streamTime) : streamTime;
}

// Streaming thread: keep only the newest sample, post at most one delivery.
void FrameSink::store(GstSample* sample) {
    if (held_.load()) {
        gst_sample_unref(sample);
        return;
    }
    newestTime_.store(streamTimeOf(sample, times_.get()));
    {
        const std::lock_guard lock(mutex_);
        latest_.reset(sample);
    }
    if (!deliveryPending_.exchange(true))
        QMetaObject::invokeMethod(this, &FrameSink::deliver, Qt::QueuedConnection);
}

void FrameSink::deliver() {
    deliveryPending_.store(false);
    SamplePtr sample;
    {
        const std::lock_guard lock(mutex_);
        sample = std::move(latest_);
    }
    if (!sample || !window_)
        return;
    const VideoFrame frame = toFrame(sample.get(), times_.get());
    if (!frame.isNull())
        window_->showFrame(frame);
}

VideoFrame FrameSink::toFrame(GstSample* sample, const FrameTimes* times) {
    GstVideoInfo info;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstCaps* caps = gst_sample_get_caps(sample);
    if (!buffer || !caps || !gst_video_info_from_caps(&info, caps) ||
        (GST_VIDEO_INFO_FORMAT(&info) != GST_VIDEO_FORMAT_BGRx &&
         GST_VIDEO_INFO_FORMAT(&info) != GST_VIDEO_FORMAT_BGRA))
        return {};
    auto* mapped = new MappedFrame;
    if (!gst_video_frame_map(&mapped->frame, &info, buffer, GST_MAP_READ)) {
        delete mapped;
        return {};
    }
    VideoFrame frame;
    frame.image = QImage(static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&mapped->frame, 0)),
                         GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info),
                         GST_VIDEO_FRAME_PLANE_STRIDE(&mapped->frame, 0), QImage::Format_RGB32,
                         releaseMappedFrame, mapped);
    frame.pixelAspect =
        QSize(std::max(1, GST_VIDEO_INFO_PAR_N(&info)), std::max(1, GST_VIDEO_INFO_PAR_D(&info)));
    const GstClockTime time = streamTimeOf(sample, times);
    if (GST_CLOCK_TIME_IS_VALID(time))
        frame.timestamp = static_cast<qint64>(time / 100);
    return frame;
}

bool FrameSink::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Resize)
        followWindowSize();
    return false;
}

// The frames are scaled to fit the area; the scaler keeps the picture's aspect
// (pixel aspect ratio included) and never enlarges, so small videos are
// enlarged by the painter from their own size.
void FrameSink::followWindowSize() {
    QSize target(1, 1);
    if (window_) {
        const qreal ratio = window_->devicePixelRatioF();
        target = QSize(std::max(1, qRound(window_->width() * ratio)),
                       std::max(1, qRound(window_->height() * ratio)));
    }
    if (target == target_)
        return;
    target_ = target;
    const CapsPtr caps = framesCaps(target);
    g_object_set(sink_.get(), "caps", caps.get(), nullptr);
    const PadPtr pad(gst_element_get_static_pad(sink_.get(), "sink"));
    gst_pad_push_event(pad.get(), gst_event_new_reconfigure());
    if (targetSizeChanged_)
        targetSizeChanged_();
}

} // namespace namido::media
