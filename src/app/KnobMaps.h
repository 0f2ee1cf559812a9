#pragma once

// How the six knobs' positions (0..100) map onto the engine's values and back.
// Integer divisions truncate towards zero; roundings send halves to the even
// neighbour.

#include <QString>

namespace namido {

int VolumeFromPosition(int position);     // linear 0..10000
double RateFromPosition(int position);    // 0.0004..4.0, 1.0 at 50
int ContrastFromPosition(int position);   // 0..20000
int BrightnessFromPosition(int position); // 0..10000
int HueFromPosition(int position);        // -180..180
int SaturationFromPosition(int position); // 0..20000

int VolumePosition(int volume);
int RatePosition(double rate);
int ContrastPosition(int contrast);
int BrightnessPosition(int brightness);
int HuePosition(int hue);
int SaturationPosition(int saturation);

// A time of whole seconds as hours:minutes:seconds, minutes and seconds with two digits.
QString FormatTime(qint64 seconds);

} // namespace namido
