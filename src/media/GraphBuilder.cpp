#include "media/GraphBuilder.h"

#include "media/EngineErrors.h"

#include <cstring>

namespace namido::media {

namespace {

ElementPtr makeElement(const char* factory, const char* name) {
    GstElement* element = gst_element_factory_make(factory, name);
    if (!element)
        throw standardError(GST_CORE_ERROR, GST_CORE_ERROR_MISSING_PLUGIN,
                            errorCode(GST_CORE_ERROR, GST_CORE_ERROR_MISSING_PLUGIN));
    return ElementPtr(GST_ELEMENT(gst_object_ref_sink(element)));
}

struct DecoderWatch {
    std::function<void(QSize)> onNativeSize;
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

// The decoder reads max-threads when it opens its codec on the input caps, so
// the value is set just before the caps reach it.
GstPadProbeReturn onDecoderInputCaps(GstPad* pad, GstPadProbeInfo* info, gpointer /*data*/) {
    QSize size;
    const GstStructure* s = sizedCaps(info, size);
    if (!s)
        return GST_PAD_PROBE_OK;
    int num = 0;
    int den = 1;
    double fps = 30.0;
    if (gst_structure_get_fraction(s, "framerate", &num, &den) && num > 0 && den > 0)
        fps = double(num) / den;
    const ElementPtr decoder(gst_pad_get_parent_element(pad));
    if (decoder)
        g_object_set(decoder.get(), "max-threads",
                     decoderThreadsFor(size.width(), size.height(), fps), nullptr);
    return GST_PAD_PROBE_OK;
}

GstPadProbeReturn onDecoderOutputCaps(GstPad* /*pad*/, GstPadProbeInfo* info, gpointer data) {
    QSize size;
    if (sizedCaps(info, size))
        (*static_cast<SharedWatch*>(data))->onNativeSize(size);
    return GST_PAD_PROBE_OK;
}

bool isVideoDecoder(GstElement* element) {
    GstElementFactory* factory = gst_element_get_factory(element);
    if (!factory)
        return false;
    const char* klass = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS);
    return klass && std::strstr(klass, "Decoder") && std::strstr(klass, "Video");
}

void addCapsProbe(GstElement* element, const char* padName, GstPadProbeCallback callback,
                  const SharedWatch& watch) {
    const PadPtr pad(gst_element_get_static_pad(element, padName));
    if (pad)
        gst_pad_add_probe(pad.get(), GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, callback,
                          new SharedWatch(watch), deleteSharedWatch);
}

void onDeepElementAdded(GstBin* /*bin*/, GstBin* /*subBin*/, GstElement* element, gpointer data) {
    if (!isVideoDecoder(element))
        return;
    const SharedWatch& watch = *static_cast<SharedWatch*>(data);
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(element), "max-threads"))
        addCapsProbe(element, "sink", onDecoderInputCaps, watch);
    addCapsProbe(element, "src", onDecoderOutputCaps, watch);
}

void deleteWatchClosure(gpointer data, GClosure* /*closure*/) {
    deleteSharedWatch(data);
}

} // namespace

int decoderThreadsFor(int width, int height, double framesPerSecond) {
    // One thread decodes such a stream several times faster than real time here
    // and costs a quarter less CPU and tens of MB less memory than frame
    // threading; larger or faster streams get the decoder's own count.
    const double pixelsPerSecond = double(width) * height * framesPerSecond;
    return pixelsPerSecond <= 1920.0 * 1088.0 * 30.0 ? 1 : 0;
}

Graph buildGraph(VideoWindow* window) {
    Graph graph;
    graph.playbin = makeElement("playbin", "graph");
    ElementPtr audioSink = makeElement("autoaudiosink", "audiosink");
    ElementPtr tempo = makeElement("scaletempo", "tempo");
    ElementPtr videoSink;
    if (window) {
        graph.frames = std::make_unique<FrameSink>(makeElement("appsink", "framesink"), window);
        videoSink.reset(GST_ELEMENT(gst_object_ref(graph.frames->element())));
    } else {
        videoSink = makeElement("fakesink", "videosink");
        g_object_set(videoSink.get(), "sync", TRUE, nullptr);
    }
    g_object_set(graph.playbin.get(), "audio-sink", audioSink.get(), "audio-filter", tempo.get(),
                 "video-sink", videoSink.get(), nullptr);
    return graph;
}

void watchVideoDecoders(GstElement* playbin, std::function<void(QSize)> onNativeSize) {
    auto* watch =
        new SharedWatch(std::make_shared<DecoderWatch>(DecoderWatch{std::move(onNativeSize)}));
    g_signal_connect_data(playbin, "deep-element-added", G_CALLBACK(onDeepElementAdded), watch,
                          deleteWatchClosure, GConnectFlags(0));
}

} // namespace namido::media
