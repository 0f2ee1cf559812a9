// Snapshots, codec information and shell integration from the main window.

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

void TNamido1Form::ActionRelate1Execute() {}

void TNamido1Form::ActionParent1Execute() {}

} // namespace namido
