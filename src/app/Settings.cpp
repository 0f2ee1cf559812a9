// The settings file: options, volume, window font, window rectangle and history.

#include "app/Namido1Form.h"

namespace namido {

void TNamido1Form::LoadSettings() {}

void TNamido1Form::SaveSettings() {}

} // namespace namido
