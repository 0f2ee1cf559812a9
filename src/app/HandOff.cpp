#include "app/HandOff.h"

#include "app/Namido1Form.h"
#include "platform/SingleInstance.h"

namespace namido {

void ConnectHandOff(SingleInstance& instance, TNamido1Form& form) {
    QObject::connect(&instance, &SingleInstance::pathReceived, &form, &TNamido1Form::WMCopyData);
    QObject::connect(&instance, &SingleInstance::activationRequested, &form,
                     &TNamido1Form::BringToFront);
}

} // namespace namido
