#include "media/preview/PreviewPipeline.h"

#include "media/gst/Elements.h"
#include "media/gst/ThreadPriority.h"

#include <gst/app/gstappsink.h>
#include <gst/video/video.h>

#include <QElapsedTimer>

#include <algorithm>
#include <cstring>
#include <vector>

namespace namido::media {

namespace {

// Waits on the bus wake this often to see whether they are still wanted.
constexpr int kPollMs = 20;
// The first preroll reads the container's index and decodes a frame; a seek
// decodes one frame. Far beyond either on a busy machine.
constexpr int kOpenBoundMs = 5000;
constexpr int kSeekBoundMs = 3000;
// Posted by uridecodebin's thread once it has every stream and none is video.
constexpr const char* kNoVideo = "namido-preview-no-video";

// Streams that never give a picture: decodebin is told to plug nothing behind
// them, so that no audio decoder or subtitle parser is ever made.
bool leadsToPictures(GstCaps* caps) {
    if (!caps || gst_caps_is_empty(caps) || gst_caps_is_any(caps))
        return true;
    const char* name = gst_structure_get_name(gst_caps_get_structure(caps, 0));
    static constexpr const char* kOtherKinds[] = {"audio/",
                                                  "text/",
                                                  "subpicture/",
                                                  "closedcaption/",
                                                  "application/x-ssa",
                                                  "application/x-ass",
                                                  "application/x-subtitle",
                                                  "application/x-usf",
                                                  "application/x-kate",
                                                  "application/x-teletext"};
    for (const char* prefix : kOtherKinds) {
        if (g_str_has_prefix(name, prefix))
            return false;
    }
    return true;
}

gboolean onAutoplugContinue(GstElement* /*bin*/, GstPad* /*pad*/, GstCaps* caps,
                            gpointer /*data*/) {
    return leadsToPictures(caps);
}

// Sets an integer property of that name when the element has one it takes.
void setCount(GstElement* element, const char* name, int value) {
    GParamSpec* spec = g_object_class_find_property(G_OBJECT_GET_CLASS(element), name);
    if (!spec || !(spec->flags & G_PARAM_WRITABLE))
        return;
    if (spec->value_type == G_TYPE_INT)
        g_object_set(element, name, value, nullptr);
    else if (spec->value_type == G_TYPE_UINT)
        g_object_set(element, name, guint(value), nullptr);
}

// A video decoder decodes one frame per picture: threads of its own would
// only take cores from playback. It is made before it opens its codec, when
// it reads these. A damaged picture (a stream the demuxer cannot seek to a
// key frame of) is left out rather than shown.
void onDeepElementAdded(GstBin* /*bin*/, GstBin* /*parent*/, GstElement* element,
                        gpointer /*data*/) {
    if (!factoryClassHas(element, {"Decoder", "Video"}))
        return;
    for (const char* threads : {"max-threads", "n-threads", "threads"})
        setCount(element, threads, 1);
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(element), "output-corrupt"))
        g_object_set(element, "output-corrupt", FALSE, nullptr);
}

// Each streaming thread, as it starts its work, goes below the main thread;
// only the messages the worker waits for reach the bus.
GstBusSyncReply onSyncMessage(GstBus* /*bus*/, GstMessage* message, gpointer /*data*/) {
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_STREAM_STATUS: {
        GstStreamStatusType type;
        GstElement* owner = nullptr;
        gst_message_parse_stream_status(message, &type, &owner);
        if (type == GST_STREAM_STATUS_TYPE_ENTER)
            followMainThreadPriority(PreviewPipeline::kPriorityBelowMain);
        return GST_BUS_DROP;
    }
    case GST_MESSAGE_ASYNC_DONE:
    case GST_MESSAGE_ERROR:
    case GST_MESSAGE_EOS:
    case GST_MESSAGE_APPLICATION:
        return GST_BUS_PASS;
    default:
        return GST_BUS_DROP;
    }
}

// A demuxer marks a stretch without a picture with a gap event (MPEG program
// streams do after a seek), and a sink prerolls on one as on a picture: the
// preview would then have none. Without the gap, the sink waits for the
// first picture of the new place.
GstPadProbeReturn dropGap(GstPad* /*pad*/, GstPadProbeInfo* info, gpointer /*data*/) {
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    return event && GST_EVENT_TYPE(event) == GST_EVENT_GAP ? GST_PAD_PROBE_DROP : GST_PAD_PROBE_OK;
}

// The scaler fits the picture into the box, keeping the video's shape and
// never enlarging it; the converter after it works on the small picture.
ElementPtr pictureOutput(const QSize& box, GstElement*& sink) {
    ElementPtr fit = makeElement("capsfilter", "previewbox");
    const CapsPtr boxCaps(gst_caps_new_simple(
        "video/x-raw", "width", GST_TYPE_INT_RANGE, 1, box.width(), "height", GST_TYPE_INT_RANGE, 1,
        box.height(), "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr));
    g_object_set(fit.get(), "caps", boxCaps.get(), nullptr);
    ElementPtr format = makeElement("capsfilter", "previewformat");
    const CapsPtr bgrx(gst_caps_from_string("video/x-raw, format=(string)BGRx"));
    g_object_set(format.get(), "caps", bgrx.get(), nullptr);
    ElementPtr appsink = makeElement("appsink", "previewsink");
    g_object_set(appsink.get(), "sync", FALSE, "max-buffers", 1u, "enable-last-sample", FALSE,
                 nullptr);
    sink = appsink.get();
    const PadPtr input(gst_element_get_static_pad(sink, "sink"));
    gst_pad_add_probe(input.get(), GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, dropGap, nullptr, nullptr);
    std::vector<ElementPtr> chain;
    chain.push_back(makeElement("videoscale", "previewscale"));
    chain.push_back(std::move(fit));
    chain.push_back(makeElement("videoconvert", "previewconvert"));
    chain.push_back(std::move(format));
    chain.push_back(std::move(appsink));
    return binOf("previewoutput", std::move(chain));
}

// The sample's picture, copied (the buffer goes back to the decoder's pool)
// and opaque whatever the converter left in the fourth byte.
QImage pictureOf(GstSample* sample) {
    GstBuffer* buffer = sample ? gst_sample_get_buffer(sample) : nullptr;
    GstCaps* caps = sample ? gst_sample_get_caps(sample) : nullptr;
    GstVideoInfo info;
    if (!buffer || !caps || !gst_video_info_from_caps(&info, caps) ||
        GST_VIDEO_INFO_FORMAT(&info) != GST_VIDEO_FORMAT_BGRx)
        return QImage();
    GstVideoFrame mapped;
    if (!gst_video_frame_map(&mapped, &info, buffer, GST_MAP_READ))
        return QImage();
    QImage picture(GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info), QImage::Format_RGB32);
    const auto* source = static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&mapped, 0));
    const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&mapped, 0);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        std::memcpy(line, source + qsizetype(y) * stride, size_t(picture.width()) * 4);
        for (int x = 0; x < picture.width(); ++x)
            line[x] |= 0xFF000000u;
    }
    gst_video_frame_unmap(&mapped);
    return picture;
}

} // namespace

PreviewPipeline::PreviewPipeline(const QByteArray& uri, const QSize& box)
    : pipeline_(GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new("preview")))) {
    ElementPtr decoder = makeElement("uridecodebin", "previewdecoder");
    ElementPtr output = pictureOutput(box, sink_);
    decoder_ = decoder.get();
    output_ = output.get();
    g_object_set(decoder_, "uri", uri.constData(), nullptr);
    g_signal_connect(decoder_, "autoplug-continue", G_CALLBACK(onAutoplugContinue), nullptr);
    g_signal_connect(decoder_, "pad-added", G_CALLBACK(onPadAdded), this);
    g_signal_connect(decoder_, "no-more-pads", G_CALLBACK(onNoMorePads), this);
    g_signal_connect(pipeline_.get(), "deep-element-added", G_CALLBACK(onDeepElementAdded),
                     nullptr);
    gst_bin_add_many(GST_BIN(pipeline_.get()), decoder_, output_, nullptr);
    bus_.reset(gst_element_get_bus(pipeline_.get()));
    gst_bus_set_sync_handler(bus_.get(), onSyncMessage, nullptr, nullptr);
}

PreviewPipeline::~PreviewPipeline() {
    gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
    gst_bus_set_sync_handler(bus_.get(), nullptr, nullptr, nullptr);
}

PreviewPipeline::Opened PreviewPipeline::open(const std::atomic<bool>& cancel) {
    if (gst_element_set_state(pipeline_.get(), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE)
        return Opened::Failed;
    switch (waitForPreroll(kOpenBoundMs, cancel)) {
    case Preroll::Done:
        return Opened::Ready;
    case Preroll::NoVideo:
        return Opened::NoVideo;
    default:
        return Opened::Failed;
    }
}

PreviewPipeline::Picture PreviewPipeline::pictureAt(qint64 time, const std::atomic<bool>& cancel) {
    // What the bus still holds belongs to an earlier picture.
    while (const MessagePtr stale{gst_bus_pop(bus_.get())}) {
    }
    // In the key-unit trick mode the demuxer passes on key frames only and
    // the decoder gives out each one as it comes, instead of decoding the
    // frames after it that its reordering waits for.
    const auto flags =
        GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT | GST_SEEK_FLAG_SNAP_NEAREST |
                     GST_SEEK_FLAG_TRICKMODE | GST_SEEK_FLAG_TRICKMODE_KEY_UNITS);
    if (!gst_element_seek_simple(pipeline_.get(), GST_FORMAT_TIME, flags,
                                 std::max<qint64>(time, 0) * 100) ||
        waitForPreroll(kSeekBoundMs, cancel) != Preroll::Done)
        return {QImage(), true};
    // Prerolled on the end of the stream, the sink has no picture.
    const SamplePtr sample(gst_app_sink_try_pull_preroll(GST_APP_SINK(sink_), 0));
    return {pictureOf(sample.get()), false};
}

PreviewPipeline::Preroll PreviewPipeline::waitForPreroll(int boundMs,
                                                         const std::atomic<bool>& cancel) {
    QElapsedTimer waited;
    waited.start();
    const auto wanted = GstMessageType(GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_ERROR |
                                       GST_MESSAGE_EOS | GST_MESSAGE_APPLICATION);
    while (!cancel.load() && waited.elapsed() < boundMs) {
        const MessagePtr message(
            gst_bus_timed_pop_filtered(bus_.get(), kPollMs * GST_MSECOND, wanted));
        if (!message)
            continue;
        switch (GST_MESSAGE_TYPE(message.get())) {
        case GST_MESSAGE_ASYNC_DONE:
        case GST_MESSAGE_EOS:
            return Preroll::Done;
        case GST_MESSAGE_ERROR:
            return Preroll::Failed;
        default:
            if (gst_message_has_name(message.get(), kNoVideo))
                return Preroll::NoVideo;
            break;
        }
    }
    return Preroll::Failed;
}

// In uridecodebin's streaming thread, for each stream as it comes out.
void PreviewPipeline::onPadAdded(GstElement* /*decoder*/, GstPad* pad, gpointer self) {
    static_cast<PreviewPipeline*>(self)->linkVideo(pad);
}

void PreviewPipeline::onNoMorePads(GstElement* /*decoder*/, gpointer self) {
    static_cast<PreviewPipeline*>(self)->noMorePads();
}

void PreviewPipeline::linkVideo(GstPad* pad) {
    const CapsPtr caps(gst_pad_get_current_caps(pad));
    if (!caps || gst_caps_is_empty(caps.get()) ||
        !gst_structure_has_name(gst_caps_get_structure(caps.get(), 0), "video/x-raw"))
        return;
    if (videoLinked_.exchange(true))
        return; // the first video stream only
    const PadPtr input(gst_element_get_static_pad(output_, "sink"));
    if (gst_pad_link(pad, input.get()) != GST_PAD_LINK_OK)
        videoLinked_ = false;
}

void PreviewPipeline::noMorePads() {
    if (!videoLinked_.load())
        gst_element_post_message(
            decoder_,
            gst_message_new_application(GST_OBJECT(decoder_), gst_structure_new_empty(kNoVideo)));
}

} // namespace namido::media
