#pragma once

// The maps from the engine's stored adjustment values onto what GStreamer
// takes. Pure functions, so that they can be checked as tables.

namespace namido::media {

// --- Volume: linear 0..10000 ---
constexpr int kMaxVolume = 10000;
// The attenuation in hundredths of a decibel: round(ln(v + 1) x 1085.73) - 10000,
// with v clamped to 0..10000 (0 at 10000, -752 at 5000, -10000 at 0).
int volumeAttenuation(int volume);
// The linear amplitude for the audio path: 10^(dB / 20) with dB the attenuation
// / 100; a volume of 0 or below is silence (0.0), not -100 dB.
double volumeAmplitude(int volume);

// --- Colour: the ranges kept by the engine, and GStreamer's colour balance
// channels, which run -1000..1000 with 0 leaving the picture untouched ---
struct ColorRange {
    int min;
    int max;
    int neutral;
};
constexpr ColorRange kBrightness{0, 10000, 750};
constexpr ColorRange kContrast{0, 20000, 10000};
constexpr ColorRange kHue{-180, 180, 0};
constexpr ColorRange kSaturation{0, 20000, 10000};
constexpr int kChannelMin = -1000;
constexpr int kChannelMax = 1000;

// Brightness is a black-level offset in hundredths of an IRE unit (750 = the
// 7.5 IRE set-up of analogue video): (v - 750) / 10, so 100 IRE is the whole
// black-to-white step (channel 1000). Range -75..925.
int brightnessChannel(int brightness);
// Contrast and saturation are gains in ten-thousandths (10000 = x1): the
// channel is (v - 10000) / 10, so 0 gives gain 0 and 20000 gain 2.
int contrastChannel(int contrast);
int saturationChannel(int saturation);
// Hue is a rotation in degrees; the channel's ends are -180 and +180 degrees:
// round(v x 1000 / 180).
int hueChannel(int hue);

// --- Rate ---
// The slowest rate GStreamer plays here with the pitch kept; slower requests
// play at this rate while the engine keeps the value asked for.
constexpr double kSlowestPlayableRate = 0.0004;
double playableRate(double rate);

} // namespace namido::media
