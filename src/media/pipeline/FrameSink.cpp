#include "media/pipeline/FrameSink.h"

#include "media/gst/Elements.h"
#include "media/output/VideoWindow.h"
#include "media/pipeline/FrameOverlays.h"
#include "media/pipeline/StartGrace.h"

#include <gst/app/gstappsink.h>
#include <gst/video/video.h>

#include <QEvent>

#include <cmath>

namespace namido::media {

namespace {

// Like a video sink: late frames are dropped and reported upstream (QoS), so a
// decoder that cannot keep up skips frames instead of falling behind.
constexpr GstClockTime kMaxLateness = 20 * GST_MSECOND;

// What the sink takes: BGRx of square pixels, of any size, with the text
// renderers' pictures attached or without (FrameOverlays.h).
CapsPtr framesCaps() {
    const CapsPtr plain(gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx",
                                            "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1,
                                            nullptr));
    return withOrWithoutOverlays(plain.get());
}

// What the scaler may give: square pixels no larger than the area.
CapsPtr limitCaps(const QSize& target) {
    return CapsPtr(gst_caps_new_simple("video/x-raw", "width", GST_TYPE_INT_RANGE, 1,
                                       std::max(1, target.width()), "height", GST_TYPE_INT_RANGE, 1,
                                       std::max(1, target.height()), "pixel-aspect-ratio",
                                       GST_TYPE_FRACTION, 1, 1, nullptr));
}

// The limit changes on the UI thread while the scaler may be negotiating the
// previous one: a "delayed" capsfilter still takes caps made for the previous
// limit, and has the scaler negotiate again, instead of failing the stream.
ElementPtr makeSizeLimit() {
    ElementPtr limit = makeElement("capsfilter", "fit");
    gst_util_set_object_arg(G_OBJECT(limit.get()), "caps-change-mode", "delayed");
    return limit;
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
    : QObject(parent), window_(window), sink_(std::move(appsink)), limit_(makeSizeLimit()),
      times_(std::move(times)) {
    const CapsPtr caps = framesCaps();
    g_object_set(sink_.get(), "caps", caps.get(), "sync", TRUE, "qos", TRUE, "max-lateness",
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
    giveStartGrace(sink_.get(), kMaxLateness);
    const PadPtr input(gst_element_get_static_pad(sink_.get(), "sink"));
    gst_pad_add_probe(
        input.get(), GstPadProbeType(GST_PAD_PROBE_TYPE_QUERY_DOWNSTREAM | GST_PAD_PROBE_TYPE_PUSH),
        onQuery, this, nullptr);
    followWindowSize();
    if (window_)
        window_->installEventFilter(this);
}

// Streaming thread: a text renderer asks how to hand over its pictures.
GstPadProbeReturn FrameSink::onQuery(GstPad* /*pad*/, GstPadProbeInfo* info, gpointer self) {
    auto* sink = static_cast<FrameSink*>(self);
    QSize area;
    {
        const std::lock_guard lock(sink->limitMutex_);
        area = sink->limitArea_;
    }
    return answerOverlayAllocation(GST_PAD_PROBE_INFO_QUERY(info), area) ? GST_PAD_PROBE_HANDLED
                                                                         : GST_PAD_PROBE_OK;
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
    frame.overlays = overlaysOf(buffer);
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
    {
        const std::lock_guard lock(limitMutex_);
        limitArea_ = target;
        applyLimit();
    }
    // A text renderer handing over its pictures draws them for the area's
    // size: it asks again when it negotiates again.
    const PadPtr input(gst_element_get_static_pad(sink_.get(), "sink"));
    const CapsPtr current(gst_pad_get_current_caps(input.get()));
    if (carriesOverlays(current.get()))
        gst_pad_push_event(input.get(), gst_event_new_reconfigure());
    if (targetSizeChanged_)
        targetSizeChanged_();
}

void FrameSink::setSideways(bool sideways) {
    const std::lock_guard lock(limitMutex_);
    if (sideways == sideways_)
        return;
    sideways_ = sideways;
    applyLimit();
}

// The capsfilter asks the scaler to negotiate again (a reconfigure event
// upstream of it); nothing behind the queue has to.
void FrameSink::applyLimit() {
    const CapsPtr caps = limitCaps(sideways_ ? limitArea_.transposed() : limitArea_);
    g_object_set(limit_.get(), "caps", caps.get(), nullptr);
}

} // namespace namido::media
