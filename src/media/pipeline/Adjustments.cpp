/*
 * Converts volume, picture and rate settings to other scales with stateless functions;
 * volumeAmplitude builds on volumeAttenuation.
 */
#include "media/pipeline/Adjustments.h"

#include <algorithm>
#include <cmath>

namespace namido::media {

int volumeAttenuation(int volume) {
    const int v = std::clamp(volume, 0, kMaxVolume);
    // Adding one keeps the logarithm finite at zero, giving -10000; each tenfold rise of v + 1
    // adds about 2500.
    return static_cast<int>(std::lround(std::log(v + 1.0) * 1085.73)) - 10000;
}

double volumeAmplitude(int volume) {
    // The curve alone would give 0.00001 here, not silence.
    if (volume <= 0)
        return 0.0;
    const double decibels = volumeAttenuation(volume) / 100.0;
    return std::pow(10.0, decibels / 20.0);
}

int brightnessChannel(int brightness) {
    return static_cast<int>(std::lround((brightness - kBrightness.neutral) / 10.0));
}

int contrastChannel(int contrast) {
    return static_cast<int>(std::lround((contrast - kContrast.neutral) / 10.0));
}

int saturationChannel(int saturation) {
    return static_cast<int>(std::lround((saturation - kSaturation.neutral) / 10.0));
}

int hueChannel(int hue) {
    // Maps 180 to 1000, so 90 gives 500.
    return static_cast<int>(std::lround(hue * 1000.0 / 180.0));
}

double playableRate(double rate) {
    return std::max(rate, kSlowestPlayableRate);
}

} // namespace namido::media
