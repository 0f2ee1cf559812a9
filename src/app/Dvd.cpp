// DVD-Video playback and navigation.

#include "app/Namido1Form.h"
#include "media/MediaEngine.h"

namespace namido {

bool TNamido1Form::DvdControlAvailable() const {
    return false;
}

void TNamido1Form::DvdPause() {}

void TNamido1Form::DvdPlayForwards(double) {}

void TNamido1Form::OpenDvd(const QString&) {}

void TNamido1Form::ActionDVDPlay1Execute() {
    OpenDvd(QString());
}

void TNamido1Form::ActionDVDMenu1Execute() {}

void TNamido1Form::ActionDVDNext1Execute() {}

void TNamido1Form::ActionDVDPrev1Execute() {}

} // namespace namido
