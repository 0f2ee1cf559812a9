#include "media/pipeline/GraphBuilder.h"

#include "media/gst/Elements.h"

#include "media/pipeline/AudioOutput.h"
#include "media/pipeline/Colorimetry.h"
#include "media/pipeline/DepthReducer.h"
#include "media/pipeline/Orientation.h"

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace namido::media {

namespace {

struct DecoderWatch {
    std::function<void(NativeVideo)> onNativeVideo;
    std::shared_ptr<FrameTimes> frameTimes;
};
using SharedWatch = std::shared_ptr<DecoderWatch>;

void deleteSharedWatch(gpointer data) {
    delete static_cast<SharedWatch*>(data);
}

// The first structure of a caps event that gives a picture size, and the size.
const GstStructure* sizedCaps(GstPadProbeInfo* info, QSize& size) {
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (!event || GST_EVENT_TYPE(event) != GST_EVENT_CAPS)
        return nullptr;
    GstCaps* caps = nullptr;
    gst_event_parse_caps(event, &caps);
    if (!caps || gst_caps_is_empty(caps))
        return nullptr;
    const GstStructure* s = gst_caps_get_structure(caps, 0);
    int width = 0;
    int height = 0;
    if (!gst_structure_get_int(s, "width", &width) || !gst_structure_get_int(s, "height", &height))
        return nullptr;
    size = QSize(width, height);
    return s;
}

double framesPerSecond(const GstStructure* caps) {
    int num = 0;
    int den = 1;
    if (gst_structure_get_fraction(caps, "framerate", &num, &den) && num > 0 && den > 0)
        return double(num) / den;
    return 30.0;
}

// The decoder reads max-threads when it opens its codec on the input caps, so
// the value is set just before the caps reach it. With direct rendering
// libavcodec would decode into GStreamer's frame pool, which then keeps the
// reference pictures of every frame thread besides its own (tens of MB a
// thread at 2160p); without it libavcodec keeps them in its own pools and the
// decoder copies each picture out, as GStreamer copies it anyway (see
// bench/README.md).
GstPadProbeReturn onDecoderInputCaps(GstPad* pad, GstPadProbeInfo* info, gpointer /*data*/) {
    QSize size;
    const GstStructure* caps = sizedCaps(info, size);
    if (!caps)
        return GST_PAD_PROBE_OK;
    const ElementPtr decoder(gst_pad_get_parent_element(pad));
    if (!decoder)
        return GST_PAD_PROBE_OK;
    g_object_set(
        decoder.get(), "max-threads",
        decoderThreadsFor(size.width(), size.height(), framesPerSecond(caps), usableCores()),
        nullptr);
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(decoder.get()), "direct-rendering"))
        g_object_set(decoder.get(), "direct-rendering", FALSE, nullptr);
    return GST_PAD_PROBE_OK;
}

// What one combiner's output has shown of its stream: its stored size, its
// frame duration and its turn upright. A combiner's events come in order, in
// its thread.
struct CombinerWatch {
    SharedWatch watch;
    QSize stored;
    quint64 frameDuration = 0;
    OrientationFollower orientation;
};

void deleteCombinerWatch(gpointer data) {
    delete static_cast<CombinerWatch*>(data);
}

// One frame's duration in nanoseconds from a structure's frame rate; 0 for none.
quint64 frameDurationOf(const GstStructure* s) {
    int num = 0;
    int den = 1;
    if (gst_structure_get_fraction(s, "framerate", &num, &den) && num > 0 && den > 0)
        return gst_util_uint64_scale_int(GST_SECOND, den, num);
    return 0;
}

// The stream a combiner passes on: the size of a video one, as it stands
// upright once its tags have said how it is turned, and its frame rate.
GstPadProbeReturn onCombinedStream(GstPad* /*pad*/, GstPadProbeInfo* info, gpointer data) {
    auto& combiner = *static_cast<CombinerWatch*>(data);
    QSize size;
    if (const GstStructure* s = sizedCaps(info, size)) {
        if (!g_str_has_prefix(gst_structure_get_name(s), "video/"))
            return GST_PAD_PROBE_OK;
        combiner.stored = size;
        combiner.frameDuration = frameDurationOf(s);
        combiner.watch->frameTimes->setFrameDuration(combiner.frameDuration);
    } else if (!combiner.orientation.follow(GST_PAD_PROBE_INFO_EVENT(info)) ||
               combiner.stored.isEmpty()) {
        return GST_PAD_PROBE_OK;
    }
    combiner.watch->onNativeVideo(
        {uprightSize(combiner.stored, combiner.orientation.turn()), combiner.frameDuration});
    return GST_PAD_PROBE_OK;
}

void addCapsProbe(GstElement* element, const char* padName, GstPadProbeCallback callback,
                  gpointer data, GDestroyNotify destroy) {
    const PadPtr pad(gst_element_get_static_pad(element, padName));
    if (pad)
        gst_pad_add_probe(pad.get(), GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, callback, data, destroy);
    else if (destroy)
        destroy(data);
}

// playbin joins the streams of each kind in a combiner of its own (an
// input-selector) and passes the selected one on: the video combiner's output
// is the stream playbin plays, as it comes out of whatever made it raw (a
// video or image decoder, or none for raw video), before any element of the
// video path, scaler or frame grabber, sees it.
bool isStreamCombiner(GstBin* bin, GstBin* parent, GstElement* element) {
    GstElementFactory* factory = gst_element_get_factory(element);
    return parent == bin && factory &&
           std::strcmp(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)),
                       "input-selector") == 0;
}

void onDeepElementAdded(GstBin* bin, GstBin* parent, GstElement* element, gpointer data) {
    const SharedWatch& watch = *static_cast<SharedWatch*>(data);
    if (isStreamCombiner(bin, parent, element)) {
        addCapsProbe(element, "src", onCombinedStream, new CombinerWatch{watch, {}, 0, {}},
                     deleteCombinerWatch);
        return;
    }
    if (!factoryClassHas(element, {"Decoder", "Video"}))
        return;
    const PadPtr input(gst_element_get_static_pad(element, "sink"));
    if (input)
        FrameTimes::watchDecoderInput(input.get(), watch->frameTimes);
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(element), "max-threads"))
        addCapsProbe(element, "sink", onDecoderInputCaps, nullptr, nullptr);
}

void deleteWatchClosure(gpointer data, GClosure* /*closure*/) {
    deleteSharedWatch(data);
}

} // namespace

bool holdsStaleStreams(GstElement* playbin) {
    GstIterator* it =
        gst_bin_iterate_all_by_element_factory_name(GST_BIN(playbin), "streamsynchronizer");
    const GCompareFunc holdsPads = [](gconstpointer item, gconstpointer) -> gint {
        auto* synchronizer = GST_ELEMENT(g_value_get_object(static_cast<const GValue*>(item)));
        GST_OBJECT_LOCK(synchronizer);
        const bool pads = synchronizer->numpads > 0;
        GST_OBJECT_UNLOCK(synchronizer);
        return pads ? 0 : 1;
    };
    GValue found = G_VALUE_INIT;
    const bool stale = gst_iterator_find_custom(it, holdsPads, &found, nullptr);
    if (stale)
        g_value_unset(&found);
    gst_iterator_free(it);
    return stale;
}

int usableCores() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) != 0)
        return 1;
    return std::max(1, CPU_COUNT(&cores));
}

int decoderThreadsFor(int width, int height, double framesPerSecond, int cores) {
    // A seek decodes every frame from the key frame before its target: for
    // 9.5 s of 1080p H.264 one thread takes 1.7 s, four 0.5 s, as mpv does.
    constexpr int kMostThreads = 4;
    const int usable = std::clamp(cores, 1, kMostThreads);
    if (width <= 1920 && height <= 1088)
        return usable;
    // A larger picture costs a frame thread tens of MB (each keeps frames of
    // its own, and GStreamer's pool one copy more): only as many as its rate
    // needs. One thread decodes 2160p30 H.264 at about twice real time here.
    constexpr double kPixelsPerThread = 3840.0 * 2160.0 * 30.0;
    const double pixelsPerSecond = double(width) * height * framesPerSecond;
    return std::clamp(int(std::ceil(pixelsPerSecond / kPixelsPerThread)), 1, usable);
}

namespace {

// The formats videobalance can work on. It accepts any format while it has
// nothing to do, but fails the stream (not-negotiated) when a value is then
// changed on a format it cannot process, so only these reach it.
constexpr const char* kBalanceFormats =
    "video/x-raw, format=(string){ I420, YV12, Y41B, Y42B, Y444, NV12, NV21, YUY2, UYVY, YVYU, "
    "AYUV, BGRx, BGRA, RGBx, xRGB, xBGR, ARGB, ABGR, RGBA, RGB, BGR }";

ElementPtr capsFilter(const char* name, const char* caps) {
    ElementPtr filter = makeElement("capsfilter", name);
    const CapsPtr parsed(gst_caps_from_string(caps));
    g_object_set(filter.get(), "caps", parsed.get(), nullptr);
    return filter;
}

// The picture is scaled to the sink's size first, in the decoder's own format,
// by playbin's video filter: it runs in the decoder's thread, on the frame
// just decoded and still in the cache (playbin converts in front of it only a
// format the scaler does not take). The small picture then crosses playbin's
// video queue to the output bin: the conversion to a format the colour
// balance can process (none for the usual 8-bit YUV), the balance, and the
// conversion for the sink.
//
// The frame sink's format is fixed in front of it, where a text renderer is
// put (SubtitleOutput.h): the renderer then takes the picture in it and hands
// its text over as pictures of its own (FrameOverlays.h), rather than
// blending it into the picture in the decoder's format, whose halved colour
// resolution gave the glyphs' edges colour fringes. (The clocked fake sink
// of a graph without a window takes the picture as it comes.)
ElementPtr videoOutput(ElementPtr sink, bool toFrames) {
    std::vector<ElementPtr> chain;
    chain.push_back(makeElement("videoconvert", "tobalance"));
    chain.push_back(capsFilter("formats", kBalanceFormats));
    chain.push_back(makeElement("videobalance", "balance"));
    chain.push_back(makeElement("videoconvert", "convert"));
    if (toFrames)
        chain.push_back(capsFilter("sinkformat", "video/x-raw, format=(string)BGRx"));
    chain.push_back(std::move(sink));
    return binOf("videoout", std::move(chain));
}

// The depth reducer and the scaler with, when there is a window, the frame
// sink's limit and the turn of a picture filmed sideways right behind it: in the thread that
// scales, ahead of playbin's video queue (FrameSink.h), on the small picture
// (Orientation.h).
ElementPtr scalerToArea(ElementPtr reducer, ElementPtr scale, FrameSink* frames) {
    std::vector<ElementPtr> chain;
    if (!frames) {
        chain.push_back(std::move(reducer));
        chain.push_back(std::move(scale));
        return binOf("scaler", std::move(chain));
    }
    ElementPtr turner =
        uprightTurner(scale.get(), [frames](bool sideways) { frames->setSideways(sideways); });
    chain.push_back(std::move(reducer));
    chain.push_back(std::move(scale));
    chain.emplace_back(GST_ELEMENT(gst_object_ref(frames->sizeLimit())));
    chain.push_back(std::move(turner));
    return binOf("scaler", std::move(chain));
}

// Snap mode: the grabber sees each frame at the video's own size, after
// playbin's video queue, just before it is shown, so that its newest frame is
// the one on screen rather than one still waiting in the queue. The scaler
// follows it.
ElementPtr grabbingVideoSink(const FrameGrabber& grabber, ElementPtr scale, ElementPtr output) {
    std::vector<ElementPtr> chain;
    chain.emplace_back(GST_ELEMENT(gst_object_ref(grabber.element())));
    chain.push_back(std::move(scale));
    chain.push_back(std::move(output));
    return binOf("snapout", std::move(chain));
}

// For files, playbin's own converters stay out (native-video): the output bin
// converts and scales in the cheap order. Its videobalance is the colour
// balance that playbin's GstColorBalance drives. Without its converters
// playsink has no overlay for subtitles: the subtitle relay is its text sink
// and puts the renderers into the output path (SubtitleOutput.h).
// A DVD's subpictures, its menu buttons' highlights among them, are drawn by
// playsink's subtitle overlay, which it only builds with its own converters:
// in DVD mode playbin keeps them (the DVD picture is small).
void choosePlayFlags(GstElement* playbin, bool withSubpictures) {
    if (withSubpictures)
        return;
    setPlayFlag(playbin, "native-video", true);
}

} // namespace

void setPlayFlag(GstElement* playbin, const char* nick, bool on) {
    GFlagsClass* flagsClass = G_FLAGS_CLASS(g_type_class_ref(g_type_from_name("GstPlayFlags")));
    guint flags = 0;
    g_object_get(playbin, "flags", &flags, nullptr);
    if (const GFlagsValue* flag = g_flags_get_value_by_nick(flagsClass, nick))
        flags = on ? flags | flag->value : flags & ~flag->value;
    g_object_set(playbin, "flags", flags, nullptr);
    g_type_class_unref(flagsClass);
}

Graph buildGraph(VideoWindow* window, bool withFrameGrabber, bool withSubpictures) {
    Graph graph;
    graph.playbin = makeElement("playbin", "graph");
    graph.frameTimes = std::make_shared<FrameTimes>();
    ElementPtr audioSink =
        makeElement(audioSinkFactory(findSoundDevices(SoundPlaces::ofThisProcess())), "audiosink");
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(audioSink.get()), "sync"))
        g_object_set(audioSink.get(), "sync", TRUE, nullptr); // a fake sink keeps time too
    ElementPtr tempo = makeElement("scaletempo", "tempo");
    ElementPtr sink;
    if (window) {
        graph.frames = std::make_unique<FrameSink>(makeElement("appsink", "framesink"), window,
                                                   graph.frameTimes);
        sink.reset(GST_ELEMENT(gst_object_ref(graph.frames->element())));
    } else {
        sink = makeElement("fakesink", "videosink");
        g_object_set(sink.get(), "sync", TRUE, nullptr);
    }
    ElementPtr videoSink = videoOutput(std::move(sink), graph.frames != nullptr);
    ElementPtr scale = makeElement("videoscale", "scale");
    // Pictures of more than 8 bits are made 8-bit and small in one pass in
    // front of the scaler, which then passes them on (DepthReducer.h).
    ElementPtr reducer(GST_ELEMENT(gst_object_ref_sink(newDepthReducer(scale.get()))));
    if (!reducer)
        throw MissingElement("namidodepthreducer");
    // The scaler makes HD pictures small: both its sides must read them under
    // the same colour standard, or it and the converters after it convert
    // between two of them on every frame (Colorimetry.h).
    const PadPtr scaleInput(gst_element_get_static_pad(reducer.get(), "sink"));
    declareColorimetryAt(scaleInput.get());
    if (!withSubpictures) {
        const ElementPtr sinkElement(gst_bin_get_by_name(GST_BIN(videoSink.get()),
                                                         graph.frames ? "framesink" : "videosink"));
        // Subpictures are drawn at the video's own size, in front of the
        // reducer and the scaler.
        graph.subtitles = std::make_unique<SubtitleOutput>(reducer.get(), sinkElement.get());
        g_object_set(graph.playbin.get(), "text-sink", graph.subtitles->relay(), nullptr);
    }
    ElementPtr scaler = scalerToArea(std::move(reducer), std::move(scale), graph.frames.get());
    if (withFrameGrabber) {
        graph.grabber = std::make_unique<FrameGrabber>();
        videoSink = grabbingVideoSink(*graph.grabber, std::move(scaler), std::move(videoSink));
    }
    choosePlayFlags(graph.playbin.get(), withSubpictures);
    // In snap mode the scaler has moved behind the grabber: no video filter.
    g_object_set(graph.playbin.get(), "audio-sink", audioSink.get(), "audio-filter", tempo.get(),
                 "video-filter", scaler.get(), "video-sink", videoSink.get(), nullptr);
    return graph;
}

void watchVideoDecoders(const Graph& graph, std::function<void(NativeVideo)> onNativeVideo) {
    const SharedWatch shared =
        std::make_shared<DecoderWatch>(DecoderWatch{std::move(onNativeVideo), graph.frameTimes});
    g_signal_connect_data(graph.playbin.get(), "deep-element-added", G_CALLBACK(onDeepElementAdded),
                          new SharedWatch(shared), deleteWatchClosure, GConnectFlags(0));
}

} // namespace namido::media
