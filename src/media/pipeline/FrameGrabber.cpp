#include "media/pipeline/FrameGrabber.h"

#include "media/gst/Elements.h"
#include "media/pipeline/FrameSink.h"
#include "media/pipeline/Orientation.h"

#include <mutex>

namespace namido::media {

struct FrameKeeper {
    std::mutex mutex;
    SamplePtr newest; // guarded by mutex
    // The turn that stands the kept frame upright (Orientation.h).
    GstVideoOrientationMethod turn = GST_VIDEO_ORIENTATION_IDENTITY; // guarded by mutex
    OrientationFollower orientation;                                 // the streaming thread's own
};

namespace {

using SharedKeeper = std::shared_ptr<FrameKeeper>;

// Streaming thread: a reference to the frame and its caps, never a copy. A
// later in-place element (the colour balance at the video's own size) then
// writes into a copy of its own, so the kept frame stays as it passed here.
GstPadProbeReturn keepFrame(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    const CapsPtr caps(gst_pad_get_current_caps(pad));
    if (!buffer || !caps)
        return GST_PAD_PROBE_OK;
    SamplePtr sample(gst_sample_new(buffer, caps.get(), nullptr, nullptr));
    FrameKeeper& keeper = **static_cast<SharedKeeper*>(data);
    {
        const std::lock_guard lock(keeper.mutex);
        keeper.newest.swap(sample);
    }
    return GST_PAD_PROBE_OK; // the older frame is released here, outside the lock
}

// Streaming thread: the stream's tags say how its frames stand upright.
GstPadProbeReturn followOrientation(GstPad* /*pad*/, GstPadProbeInfo* info, gpointer data) {
    FrameKeeper& keeper = **static_cast<SharedKeeper*>(data);
    if (keeper.orientation.follow(GST_PAD_PROBE_INFO_EVENT(info))) {
        const std::lock_guard lock(keeper.mutex);
        keeper.turn = keeper.orientation.turn();
    }
    return GST_PAD_PROBE_OK;
}

void deleteSharedKeeper(gpointer data) {
    delete static_cast<SharedKeeper*>(data);
}

// Whatever the decoder wrote into the unused fourth byte, the picture is opaque.
void makeOpaque(QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        auto* pixel = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            pixel[x] |= 0xFF000000u;
    }
}

} // namespace

FrameGrabber::FrameGrabber() : keeper_(std::make_shared<FrameKeeper>()) {
    ElementPtr convert = makeElement("videoconvert", "grabconvert");
    ElementPtr format = makeElement("capsfilter", "grabformat");
    const CapsPtr bgrx(gst_caps_from_string("video/x-raw, format=(string)BGRx"));
    g_object_set(format.get(), "caps", bgrx.get(), nullptr);
    const PadPtr output(gst_element_get_static_pad(format.get(), "src"));
    gst_pad_add_probe(output.get(), GST_PAD_PROBE_TYPE_BUFFER, keepFrame, new SharedKeeper(keeper_),
                      deleteSharedKeeper);
    gst_pad_add_probe(output.get(), GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, followOrientation,
                      new SharedKeeper(keeper_), deleteSharedKeeper);
    std::vector<ElementPtr> chain;
    chain.push_back(std::move(convert));
    chain.push_back(std::move(format));
    bin_ = binOf("SampleGrabber1", std::move(chain));
}

FrameGrabber::~FrameGrabber() = default;

void FrameGrabber::forget() {
    SamplePtr dropped;
    const std::lock_guard lock(keeper_->mutex);
    dropped.swap(keeper_->newest);
}

std::optional<QImage> FrameGrabber::currentFrame() const {
    SamplePtr sample;
    GstVideoOrientationMethod turn = GST_VIDEO_ORIENTATION_IDENTITY;
    {
        const std::lock_guard lock(keeper_->mutex);
        if (keeper_->newest)
            sample.reset(gst_sample_ref(keeper_->newest.get()));
        turn = keeper_->turn;
    }
    if (!sample)
        return std::nullopt;
    const VideoFrame frame = FrameSink::toFrame(sample.get());
    // A copy that lets go of the buffer; a turn is made on it, once per
    // snapshot rather than on every frame.
    QImage copy = turn == GST_VIDEO_ORIENTATION_IDENTITY ? frame.image.copy()
                                                         : uprightImage(frame.image, turn);
    if (copy.isNull())
        return std::nullopt;
    makeOpaque(copy);
    return copy;
}

} // namespace namido::media
