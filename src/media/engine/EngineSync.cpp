// Sound and subtitles against the picture: their delays, and the sound
// output device they are kept for by the window.
#include "media/engine/EnginePrivate.h"

#include <gst/gst.h>

namespace namido::media {

namespace {

constexpr gint64 kNanosecondsPerMs = 1'000'000;

// The audio sink playbin was given, or the one autoaudiosink chose in it.
ElementPtr playingAudioSink(GstElement* playbin) {
    GstElement* given = nullptr;
    g_object_get(playbin, "audio-sink", &given, nullptr);
    ElementPtr sink(given);
    while (sink && GST_IS_BIN(sink.get()) && GST_IS_CHILD_PROXY(sink.get()) &&
           gst_child_proxy_get_children_count(GST_CHILD_PROXY(sink.get())) == 1) {
        GObject* child = gst_child_proxy_get_child_by_index(GST_CHILD_PROXY(sink.get()), 0);
        if (!GST_IS_ELEMENT(child)) {
            if (child)
                g_object_unref(child);
            break;
        }
        sink.reset(GST_ELEMENT(child));
    }
    return sink;
}

QString stringProperty(GstElement* element, const char* name) {
    if (!g_object_class_find_property(G_OBJECT_GET_CLASS(element), name))
        return {};
    gchar* value = nullptr;
    g_object_get(element, name, &value, nullptr);
    const QString text = QString::fromUtf8(value);
    g_free(value);
    return text;
}

// A sound server names the output a stream plays to (pulsesink, PipeWire's
// too); ALSA names the card behind its device.
QString deviceNameOf(GstElement* sink) {
    for (const char* property : {"current-device", "card-name", "device-name", "device"}) {
        const QString name = stringProperty(sink, property);
        if (!name.isEmpty())
            return name;
    }
    return {};
}

// What a sink's signal handler reaches: the graph's bridge (alive while the
// sink may still signal, until the pipeline is down) and the engine.
struct DeviceWatch {
    UiBridge* bridge;
    MediaEngine* engine;
};

void deleteDeviceWatch(gpointer data, GClosure* /*closure*/) {
    delete static_cast<DeviceWatch*>(data);
}

// From the sound server's thread.
void onDeviceNotified(GObject* /*sink*/, GParamSpec* /*spec*/, gpointer data) {
    MediaEngine* engine = static_cast<DeviceWatch*>(data)->engine;
    static_cast<DeviceWatch*>(data)->bridge->post([engine] { emit engine->audioOutputChanged(); });
}

void onAudioSinkMade(GstBin* /*bin*/, GstElement* element, gpointer data) {
    if (!g_object_class_find_property(G_OBJECT_GET_CLASS(element), "current-device"))
        return;
    g_signal_connect_data(element, "notify::current-device", G_CALLBACK(onDeviceNotified),
                          new DeviceWatch(*static_cast<DeviceWatch*>(data)), deleteDeviceWatch,
                          GConnectFlags(0));
}

} // namespace

int MediaEngine::audioDelay() const {
    return d->audioDelayMs;
}

// playbin's av-offset delays the video sink when positive and the audio
// sink when negative: a sound later by d is an offset of -d.
void MediaEngine::setAudioDelay(int ms) {
    d->audioDelayMs = ms;
    d->applyAudioDelay();
}

void MediaEngine::Private::applyAudioDelay() {
    if (isActive())
        g_object_set(playbin(), "av-offset", -gint64(audioDelayMs) * kNanosecondsPerMs, nullptr);
}

int MediaEngine::subtitleDelay() const {
    return d->subtitleDelayMs;
}

// The offset reaches the renderer with the next cue; a seek to where the
// picture stands shows the cue of the new time at once.
void MediaEngine::setSubtitleDelay(int ms) {
    d->subtitleDelayMs = ms;
    d->applySubtitleDelay();
    if (d->rendered && d->graph.subtitles &&
        (d->graph.subtitles->showing() || d->graph.subtitles->secondLine().shown()))
        d->subtitleRefresh.start();
}

void MediaEngine::Private::applySubtitleDelay() {
    if (!isActive() || !graph.subtitles)
        return;
    g_object_set(playbin(), "text-offset", gint64(subtitleDelayMs) * kNanosecondsPerMs, nullptr);
    graph.subtitles->secondLine().setDelay(gint64(subtitleDelayMs) * kNanosecondsPerMs);
}

void MediaEngine::Private::refreshSubtitles() {
    if (!rendered || mode == GraphMode::Dvd)
        return;
    if (const std::optional<qint64> at = knownPosition())
        seek(rate, *at, std::nullopt);
}

QString MediaEngine::audioOutputDevice() const {
    if (!d->isActive())
        return {};
    const ElementPtr sink = playingAudioSink(d->playbin());
    return sink ? deviceNameOf(sink.get()) : QString();
}

// autoaudiosink makes its sink as it starts; a sound server moves the stream
// to another output when the user chooses one (or plugs a headset in).
void MediaEngine::Private::watchAudioDevice() {
    GstElement* given = nullptr;
    g_object_get(playbin(), "audio-sink", &given, nullptr);
    const ElementPtr sink(given);
    if (!sink || !GST_IS_BIN(sink.get()))
        return;
    g_signal_connect_data(sink.get(), "element-added", G_CALLBACK(onAudioSinkMade),
                          new DeviceWatch{bridge.get(), q}, deleteDeviceWatch, GConnectFlags(0));
}

} // namespace namido::media
