#include "FailingDecoder.h"

#include <gst/video/gstvideodecoder.h>
#include <gst/video/video.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <utility>

namespace namido::test {
namespace {

std::atomic<int> framesBeforeFailure{0};

// GObject casts between a type and its parent by address, so the parent must stay the first
// member, here and in the types below.
struct FailingDecoder {
    GstVideoDecoder parent;
    int decoded;
};
struct FailingDecoderClass {
    GstVideoDecoderClass parent;
};

G_DEFINE_TYPE(FailingDecoder, failing_decoder, GST_TYPE_VIDEO_DECODER)

// The same decoder under a software decoder's class.
struct FailingSoftwareDecoder {
    // Adds no state: the frame count and the failure come from the parent, and only the class
    // metadata differs.
    FailingDecoder parent;
};
struct FailingSoftwareDecoderClass {
    FailingDecoderClass parent;
};

G_DEFINE_TYPE(FailingSoftwareDecoder, failing_software_decoder, failing_decoder_get_type())

GstStaticPadTemplate sinkTemplate =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS,
                            GST_STATIC_CAPS("video/x-h264, stream-format=(string){ avc, "
                                            "byte-stream }, alignment=(string)au"));
GstStaticPadTemplate srcTemplate = GST_STATIC_PAD_TEMPLATE(
    "src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS("video/x-raw, format=(string)I420"));

// Passing the input state as reference carries over details such as the frame rate. The returned
// output state is a reference of our own, dropped before negotiating.
gboolean setFormat(GstVideoDecoder* decoder, GstVideoCodecState* state) {
    GstVideoCodecState* output = gst_video_decoder_set_output_state(
        decoder, GST_VIDEO_FORMAT_I420, state->info.width, state->info.height, state);
    gst_video_codec_state_unref(output);
    return gst_video_decoder_negotiate(decoder);
}

// Counting begins again at each start, so a restarted decoder gives its full number of pictures
// before failing.
gboolean start(GstVideoDecoder* decoder) {
    reinterpret_cast<FailingDecoder*>(decoder)->decoded = 0;
    return TRUE;
}

// Takes over the frame: every path either releases or finishes it, exactly once.
GstFlowReturn giveGreyPicture(GstVideoDecoder* decoder, GstVideoCodecFrame* frame) {
    const GstFlowReturn allocated = gst_video_decoder_allocate_output_frame(decoder, frame);
    if (allocated != GST_FLOW_OK) {
        gst_video_decoder_release_frame(decoder, frame);
        return allocated;
    }
    GstMapInfo map;
    if (gst_buffer_map(frame->output_buffer, &map, GST_MAP_WRITE)) {
        // In I420, 128 is middle brightness in the Y plane and no colour in U and V, so one fill
        // of the whole buffer gives grey.
        std::memset(map.data, 128, map.size);
        gst_buffer_unmap(frame->output_buffer, &map);
    }
    return gst_video_decoder_finish_frame(decoder, frame);
}

GstFlowReturn handleFrame(GstVideoDecoder* decoder, GstVideoCodecFrame* frame) {
    auto* self = reinterpret_cast<FailingDecoder*>(decoder);
    // With a limit of 3, frames one to three come out grey and the fourth fails; with 0 the first
    // one fails. The limit is read at each frame, so a change reaches a decoder already running.
    if (self->decoded >= framesBeforeFailure.load()) {
        gst_video_decoder_release_frame(decoder, frame);
        GST_ELEMENT_ERROR(decoder, STREAM, DECODE, ("The device failed to decode."), (nullptr));
        return GST_FLOW_ERROR;
    }
    ++self->decoded;
    return giveGreyPicture(decoder, frame);
}

void failing_decoder_class_init(FailingDecoderClass* klass) {
    auto* elementClass = GST_ELEMENT_CLASS(klass);
    gst_element_class_add_static_pad_template(elementClass, &sinkTemplate);
    gst_element_class_add_static_pad_template(elementClass, &srcTemplate);
    gst_element_class_set_static_metadata(elementClass, kFailingHardwareDecoderName,
                                          "Codec/Decoder/Video/Hardware",
                                          "Fails after a set number of frames", "tests");
    auto* decoderClass = GST_VIDEO_DECODER_CLASS(klass);
    decoderClass->start = start;
    decoderClass->set_format = setFormat;
    decoderClass->handle_frame = handleFrame;
}

void failing_decoder_init(FailingDecoder* self) {
    // Input arrives as whole access units, as the sink caps demand, so the base class needs no
    // parse step.
    gst_video_decoder_set_packetized(GST_VIDEO_DECODER(self), TRUE);
}

void failing_software_decoder_class_init(FailingSoftwareDecoderClass* klass) {
    gst_element_class_set_static_metadata(GST_ELEMENT_CLASS(klass), kFailingSoftwareDecoderName,
                                          "Codec/Decoder/Video",
                                          "Fails after a set number of frames", "tests");
}

void failing_software_decoder_init(FailingSoftwareDecoder* /*self*/) {}

// The decoder that hangs: a software decoder whose frames wait for the test.
struct HangingDecoder {
    FailingDecoder parent;
    // Set at the first frame and not reset by a start, so an element holds at most one frame in
    // its life.
    bool hung;
};
struct HangingDecoderClass {
    FailingDecoderClass parent;
};

G_DEFINE_TYPE(HangingDecoder, hanging_decoder, failing_decoder_get_type())

struct Hang {
    std::mutex mutex;
    std::condition_variable released;
    // Streaming threads waiting in holdFrame at this moment.
    int held = 0;
    bool letGo = false;
};

Hang& hang() {
    static Hang state;
    return state;
}

GstFlowReturn holdFrame(GstVideoDecoder* decoder, GstVideoCodecFrame* frame) {
    Hang& state = hang();
    if (!std::exchange(reinterpret_cast<HangingDecoder*>(decoder)->hung, true)) {
        std::unique_lock lock(state.mutex);
        ++state.held;
        // Waiting gives up the mutex, so a test can read the held count or release the decoders
        // meanwhile. If letGo is already true, the frame passes without stopping.
        state.released.wait(lock, [&] { return state.letGo; });
        --state.held;
    }
    return giveGreyPicture(decoder, frame);
}

void hanging_decoder_class_init(HangingDecoderClass* klass) {
    gst_element_class_set_static_metadata(GST_ELEMENT_CLASS(klass), kHangingDecoderName,
                                          "Codec/Decoder/Video", "Hangs at its first frame",
                                          "tests");
    // Replaces the parent's frame handler, so the failure limit has no effect on this element.
    GST_VIDEO_DECODER_CLASS(klass)->handle_frame = holdFrame;
}

void hanging_decoder_init(HangingDecoder* self) {
    self->hung = false;
}

constexpr const char* kHardwareFactory = "namidofailinghwdec";
constexpr const char* kSoftwareFactory = "namidofailingswdec";
constexpr const char* kHangingFactory = "namidohangingdec";

void registerOnce() {
    // A static's initialiser runs once even with several threads calling. Rank NONE keeps the
    // elements out of automatic plugging until a test enables one.
    static const bool registered = [] {
        gst_init(nullptr, nullptr);
        gst_element_register(nullptr, kHardwareFactory, GST_RANK_NONE, failing_decoder_get_type());
        gst_element_register(nullptr, kSoftwareFactory, GST_RANK_NONE,
                             failing_software_decoder_get_type());
        gst_element_register(nullptr, kHangingFactory, GST_RANK_NONE, hanging_decoder_get_type());
        return true;
    }();
    (void)registered;
}

void setRank(const char* factory, guint rank) {
    registerOnce();
    if (GstPluginFeature* feature = gst_registry_lookup_feature(gst_registry_get(), factory)) {
        gst_plugin_feature_set_rank(feature, rank);
        // The lookup hands back a reference that must be given up.
        gst_object_unref(feature);
    }
}

} // namespace

void enableFailingHardwareDecoder(bool enabled) {
    // The offsets order the elements when several are enabled: hanging (+3), then hardware (+2),
    // then software (+1).
    setRank(kHardwareFactory, enabled ? GST_RANK_PRIMARY + 2 : GST_RANK_NONE);
}

void enableFailingSoftwareDecoder(bool enabled) {
    setRank(kSoftwareFactory, enabled ? GST_RANK_PRIMARY + 1 : GST_RANK_NONE);
}

void setFramesBeforeFailure(int frames) {
    framesBeforeFailure.store(frames);
}

void enableHangingDecoder(bool enabled) {
    {
        const std::lock_guard lock(hang().mutex);
        // Arms the hang again after an earlier release. Call this once the held count is back to
        // 0: a waiter that has not yet woken would find letGo false and keep waiting.
        hang().letGo = false;
    }
    setRank(kHangingFactory, enabled ? GST_RANK_PRIMARY + 3 : GST_RANK_NONE);
}

int framesHeldByHangingDecoders() {
    const std::lock_guard lock(hang().mutex);
    return hang().held;
}

void releaseHangingDecoders() {
    const std::lock_guard lock(hang().mutex);
    // Stays true after the waiters wake, so decoders made later do not hang either until
    // enableHangingDecoder is called again.
    hang().letGo = true;
    hang().released.notify_all();
}

} // namespace namido::test
