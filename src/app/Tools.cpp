// Snapshots and codec information from the main window.

#include "app/Namido1Form.h"

namespace namido {

void TNamido1Form::ActionSnap1Execute() {}

void TNamido1Form::ActionSM1Execute() {
    SaveSettings();
}

void TNamido1Form::ActionInfo1Execute() {}

void TNamido1Form::CollectCodecInfo() {
    FMediaTypeInfo.clear();
}

} // namespace namido
