// Volume, rate, brightness, contrast, hue and saturation from the six knobs.

#include "app/KnobMaps.h"
#include "app/Namido1Form.h"
#include "controls/Tsumami.h"
#include "media/engine/MediaEngine.h"

#include <QToolTip>

namespace namido {

// The tooltip is shown after ApplyVolume and hung on the knob itself, so it moves with the window.
// Of the six knob handlers, this is the one that also saves the settings.
void TNamido1Form::TsumamiVol1Change() {
    ApplyVolume();
    QToolTip::showText(TsumamiVol1->mapToGlobal(QPoint(0, 0)), TsumamiVol1->toolTip(), TsumamiVol1);
    SaveSettings();
}

// Written twice so that the value always reaches the audio output, also when
// it did not change.
void TNamido1Form::ApplyVolume() {
    const int position = TsumamiVol1->Position();
    // The first write in each branch is there to differ from the second: 0 ahead of the knob's
    // volume, but 1 ahead of silence, since 0 twice would be no change.
    if (position > 0) {
        FilterGraph1->setVolume(0);
        FilterGraph1->setVolume(VolumeFromPosition(position));
    } else {
        FilterGraph1->setVolume(1);
        FilterGraph1->setVolume(0);
    }
}

void TNamido1Form::TsumamiRate1Change() {
    const double rate = RateFromPosition(TsumamiRate1->Position());
    // On a DVD the speed goes to the navigator as a forward play command. The DVD title and
    // chapter events also call this method, to apply the knob's speed again.
    if (DvdControlAvailable())
        DvdPlayForwards(rate);
    else
        FilterGraph1->setRate(rate);
}

void TNamido1Form::TsumamiContrast1Change() {
    FilterGraph1->setContrast(ContrastFromPosition(TsumamiContrast1->Position()));
}

void TNamido1Form::TsumamiBright1Change() {
    FilterGraph1->setBrightness(BrightnessFromPosition(TsumamiBright1->Position()));
}

void TNamido1Form::TsumamiHue1Change() {
    FilterGraph1->setHue(HueFromPosition(TsumamiHue1->Position()));
}

void TNamido1Form::TsumamiSaturation1Change() {
    FilterGraph1->setSaturation(SaturationFromPosition(TsumamiSaturation1->Position()));
}

// Works the other way round from the handlers: reads the engine and moves the knobs to match.
// Without an active graph the rate and volume knobs keep their places.
void TNamido1Form::ResetAdjustments() {
    TsumamiSaturation1->setPosition(SaturationPosition(FilterGraph1->saturation()));
    TsumamiHue1->setPosition(HuePosition(FilterGraph1->hue()));
    TsumamiContrast1->setPosition(ContrastPosition(FilterGraph1->contrast()));
    TsumamiBright1->setPosition(BrightnessPosition(FilterGraph1->brightness()));
    if (FilterGraph1->isActive()) {
        TsumamiRate1->setPosition(RatePosition(FilterGraph1->rate()));
        TsumamiVol1->setPosition(VolumePosition(FilterGraph1->volume()));
    }
}

void TNamido1Form::ActionReset1Execute() {
    // The engine is set first, because ResetAdjustments takes the knob positions from it. The
    // volume is not reset.
    FilterGraph1->restoreColorDefaults();
    FilterGraph1->setRate(1.0);
    ResetAdjustments();
}

} // namespace namido
