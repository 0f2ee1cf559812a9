// Volume and colour balance: kept by the engine, applied while a graph is there.
#include "media/engine/EnginePrivate.h"

#include <gst/video/colorbalance.h>

#include <stdexcept>
#include <string>

namespace namido::media {

namespace {

// True when the channel's value changed.
bool setChannel(GstColorBalance* balance, const char* label, int value) {
    for (const GList* item = gst_color_balance_list_channels(balance); item; item = item->next) {
        auto* channel = GST_COLOR_BALANCE_CHANNEL(item->data);
        if (g_ascii_strcasecmp(channel->label, label) != 0)
            continue;
        const int clamped = std::clamp(value, channel->min_value, channel->max_value);
        if (gst_color_balance_get_value(balance, channel) == clamped)
            return false;
        gst_color_balance_set_value(balance, channel, clamped);
        return true;
    }
    return false;
}

} // namespace

int MediaEngine::volume() const {
    return d->volume;
}

void MediaEngine::setVolume(int volume) {
    d->volume = std::clamp(volume, 0, kMaxVolume);
    d->applyVolume();
}

// Every write reaches the audio path, also an unchanged value.
void MediaEngine::Private::applyVolume() {
    if (isActive())
        g_object_set(playbin(), "volume", volumeAmplitude(volume), "mute", FALSE, nullptr);
}

double MediaEngine::audioAmplitude() const {
    gdouble amplitude = 1.0;
    if (d->isActive())
        g_object_get(d->playbin(), "volume", &amplitude, nullptr);
    return amplitude;
}

int MediaEngine::brightness() const {
    return d->color.brightness;
}
int MediaEngine::contrast() const {
    return d->color.contrast;
}
int MediaEngine::hue() const {
    return d->color.hue;
}
int MediaEngine::saturation() const {
    return d->color.saturation;
}

void MediaEngine::setBrightness(int value) {
    d->setColor(&ColorValues::brightness, value, kBrightness, "brightness");
}
void MediaEngine::setContrast(int value) {
    d->setColor(&ColorValues::contrast, value, kContrast, "contrast");
}
void MediaEngine::setHue(int value) {
    d->setColor(&ColorValues::hue, value, kHue, "hue");
}
void MediaEngine::setSaturation(int value) {
    d->setColor(&ColorValues::saturation, value, kSaturation, "saturation");
}

void MediaEngine::Private::setColor(int ColorValues::*field, int value, const ColorRange& range,
                                    const char* what) {
    if (value < range.min || value > range.max)
        throw std::out_of_range(std::string(what) + " out of range: " + std::to_string(value));
    color.*field = value;
    applyColor();
}

void MediaEngine::restoreColorDefaults() {
    d->color = ColorValues();
    d->applyColor();
}

// playsink's colour balance exists once the video chain is built (after the
// preroll); a paused picture is shown again so that the change is seen at once.
void MediaEngine::Private::applyColor() {
    if (!rendered || !GST_IS_COLOR_BALANCE(playbin()))
        return;
    auto* balance = GST_COLOR_BALANCE(playbin());
    bool changed = setChannel(balance, "BRIGHTNESS", brightnessChannel(color.brightness));
    changed |= setChannel(balance, "CONTRAST", contrastChannel(color.contrast));
    changed |= setChannel(balance, "HUE", hueChannel(color.hue));
    changed |= setChannel(balance, "SATURATION", saturationChannel(color.saturation));
    if (changed)
        scheduleFrameRefresh();
}

} // namespace namido::media
