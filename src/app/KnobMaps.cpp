/*
 * Converts knob positions to engine values and back by stateless arithmetic; nothing here clamps
 * to the knob's range, so callers must.
 */
#include "app/KnobMaps.h"

#include <cmath>

namespace namido {
namespace {

// std::nearbyint rounds in the current mode, which is to nearest with halves to even.
int RoundHalfEven(double value) {
    return int(std::nearbyint(value));
}

} // namespace

int VolumeFromPosition(int position) {
    return position * 100;
}

double RateFromPosition(int position) {
    // Positions below 2 count as 1, which keeps the rate above zero: 1 / 2500 = 0.0004.
    const int q = position < 2 ? 1 : position;
    return double(q * q) / 2500;
}

int ContrastFromPosition(int position) {
    return 200 * position;
}
int BrightnessFromPosition(int position) {
    return position * position;
}
int HueFromPosition(int position) {
    return RoundHalfEven(3.6 * position) - 180;
}
int SaturationFromPosition(int position) {
    return 200 * position;
}

int VolumePosition(int volume) {
    return volume / 100;
}
int RatePosition(double rate) {
    // Undoes the square: rate 2.0 gives sqrt(5000), about 70.7, so position 71.
    return RoundHalfEven(std::sqrt(rate * 2500));
}
int ContrastPosition(int contrast) {
    return contrast / 200;
}
int BrightnessPosition(int brightness) {
    return RoundHalfEven(std::sqrt(double(brightness)));
}
int HuePosition(int hue) {
    // The offset makes the range start at zero before dividing: hue 0 gives 18000 / 360 = 50.
    return (hue * 100 + 18000) / 360;
}
int SaturationPosition(int saturation) {
    return saturation / 200;
}

QString FormatTime(qint64 seconds) {
    // 3725 seconds gives 1:02:05.
    return QString::asprintf("%lld:%2.2lld:%2.2lld", seconds / 3600, seconds % 3600 / 60,
                             seconds % 60);
}

} // namespace namido
