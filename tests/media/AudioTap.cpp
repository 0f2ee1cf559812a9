/*
 * Measures the pitch and time of audio on its way to the sink by watching pad pushes in the whole
 * process. The first tap installs a permanent hook; later taps only switch listening on and off.
 * The hook runs in the streaming thread, collects samples in one shared state and turns each full
 * window into a frequency, which the test's thread reads under the same mutex. Since that state is
 * shared, destroying one tap stops the hearing of any other.
 */
#include "AudioTap.h"

#include <gst/audio/audio.h>
#include <gst/gsttracer.h>

#include <cmath>
#include <mutex>
#include <vector>

// A hook is registered on a tracer object and GstTracer is abstract, so this adds an empty
// concrete type. The parent must stay the first member for GObject's casts to work.
struct NamidoAudioTapTracer {
    GstTracer parent;
};
struct NamidoAudioTapTracerClass {
    GstTracerClass parent;
};
G_DEFINE_TYPE(NamidoAudioTapTracer, namido_audio_tap_tracer, GST_TYPE_TRACER)
static void namido_audio_tap_tracer_class_init(NamidoAudioTapTracerClass* /*klass*/) {}
static void namido_audio_tap_tracer_init(NamidoAudioTapTracer* /*tracer*/) {}

namespace namido::test {

namespace {

constexpr const char* kSinkName = "audiosink";
// At 48000 Hz a window is 4800 samples, and one crossing more or less shifts the result by 10 Hz.
constexpr double kWindowSeconds = 0.1;

struct Hearing {
    std::mutex mutex;
    bool listening = false;
    // The first channel's samples of the current window, and the last
    // window's tone.
    std::vector<float> window;
    int rate = 0;
    double frequency = 0;
    qint64 lastTime = -1;
};

Hearing& hearing() {
    static Hearing state;
    return state;
}

// The hook sees pushes from every pad, so the receiving element is checked by name. Both getters
// return references, which are released here.
bool feedsTheSoundOutput(GstPad* pad) {
    GstPad* peer = gst_pad_get_peer(pad);
    if (!peer)
        return false;
    GstObject* parent = gst_pad_get_parent(peer);
    const bool found = parent && g_strcmp0(GST_OBJECT_NAME(parent), kSinkName) == 0;
    if (parent)
        gst_object_unref(parent);
    gst_object_unref(peer);
    return found;
}

// Only upward crossings count, one per cycle: 44 of them in 4800 samples at 48000 Hz give 440 Hz.
double crossingsPitch(const std::vector<float>& samples, int rate) {
    int crossings = 0;
    for (std::size_t i = 1; i < samples.size(); ++i)
        crossings += samples[i - 1] < 0 && samples[i] >= 0;
    return samples.empty() ? 0 : double(crossings) * rate / double(samples.size());
}

// The first channel of interleaved samples, as floats.
void appendFirstChannel(const GstAudioInfo& info, const guint8* data, gsize size,
                        std::vector<float>& out) {
    // Bytes of one sample across all channels, 4 for 16-bit stereo. A stride of zero would loop
    // forever.
    const int stride = GST_AUDIO_INFO_BPF(&info);
    if (stride <= 0)
        return;
    for (gsize at = 0; at + gsize(stride) <= size; at += gsize(stride)) {
        switch (GST_AUDIO_INFO_FORMAT(&info)) {
        case GST_AUDIO_FORMAT_F32LE:
            out.push_back(*reinterpret_cast<const float*>(data + at));
            break;
        case GST_AUDIO_FORMAT_S16LE:
            out.push_back(float(*reinterpret_cast<const gint16*>(data + at)) / 32768.0f);
            break;
        case GST_AUDIO_FORMAT_S32LE:
            out.push_back(float(*reinterpret_cast<const gint32*>(data + at)) / 2147483648.0f);
            break;
        default:
            // An unhandled format adds nothing, so the window does not fill from it.
            return;
        }
    }
}

void onPush(GObject* /*tracer*/, GstClockTime /*ts*/, GstPad* pad, GstBuffer* buffer) {
    Hearing& state = hearing();
    {
        // The lock is dropped before the pad is queried, as those calls take GStreamer's own
        // locks.
        const std::lock_guard lock(state.mutex);
        if (!state.listening)
            return;
    }
    if (!feedsTheSoundOutput(pad))
        return;
    GstCaps* caps = gst_pad_get_current_caps(pad);
    GstAudioInfo info;
    // The info is valid only once the caps have parsed. Interleaving is required because the
    // stride steps over whole frames.
    const bool known = caps && gst_audio_info_from_caps(&info, caps) &&
                       GST_AUDIO_INFO_LAYOUT(&info) == GST_AUDIO_LAYOUT_INTERLEAVED;
    if (caps)
        gst_caps_unref(caps);
    GstMapInfo map;
    if (!known || !gst_buffer_map(buffer, &map, GST_MAP_READ))
        return;
    const std::lock_guard lock(state.mutex);
    state.rate = GST_AUDIO_INFO_RATE(&info);
    appendFirstChannel(info, map.data, map.size, state.window);
    gst_buffer_unmap(buffer, &map);
    if (GST_BUFFER_PTS_IS_VALID(buffer))
        state.lastTime = qint64(GST_BUFFER_PTS(buffer));
    // Buffers are added whole, so a window may run over: with 1024-sample buffers at 48000 Hz it
    // is measured at 5120 samples. The pitch uses the real count.
    if (state.window.size() >= std::size_t(state.rate * kWindowSeconds)) {
        state.frequency = crossingsPitch(state.window, state.rate);
        state.window.clear();
    }
}

} // namespace

AudioTap::AudioTap() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        gst_init(nullptr, nullptr);
        // Lives as long as the process: hooks cannot be removed.
        auto* tracer =
            static_cast<GstTracer*>(g_object_new(namido_audio_tap_tracer_get_type(), nullptr));
        gst_tracing_register_hook(tracer, "pad-push-pre", G_CALLBACK(onPush));
    });
    // Drops what an earlier tap heard before listening starts. It takes the mutex itself, so it
    // must run before the lock below.
    forget();
    const std::lock_guard lock(hearing().mutex);
    hearing().listening = true;
}

AudioTap::~AudioTap() {
    const std::lock_guard lock(hearing().mutex);
    hearing().listening = false;
}

double AudioTap::frequency() const {
    const std::lock_guard lock(hearing().mutex);
    return hearing().frequency;
}

qint64 AudioTap::lastTime() const {
    const std::lock_guard lock(hearing().mutex);
    return hearing().lastTime;
}

void AudioTap::forget() {
    const std::lock_guard lock(hearing().mutex);
    hearing().window.clear();
    hearing().frequency = 0;
    hearing().lastTime = -1;
}

// The tolerance is 5 per cent, not reached: 440 Hz accepts readings between 418 and 462.
bool isTone(double measured, double expected) {
    return std::abs(measured - expected) < expected * 0.05;
}

} // namespace namido::test
