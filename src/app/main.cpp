// Program entry: one running copy per user and desktop. A second copy hands its
// files to the running one, asks it to come to the front, and ends without a
// window.

#include "app/Application.h"
#include "app/Namido1Form.h"
#include "platform/SingleInstance.h"
#include "unicode/wsFileOp.h"

namespace {

QStringList ArgumentsMadeAbsolute() {
    QStringList paths;
    for (int i = 1; i <= namido::ParamCountW(); ++i)
        paths.append(namido::ExpandFileNameW(namido::ParamStrW(i)));
    return paths;
}

QByteArray ActivationToken() {
    QByteArray token = qgetenv("XDG_ACTIVATION_TOKEN");
    return token.isEmpty() ? qgetenv("DESKTOP_STARTUP_ID") : token;
}

} // namespace

int main(int argc, char** argv) {
    namido::TNamidoApplication app(argc, argv);
    namido::SingleInstance instance;
    if (!instance.tryBecomePrimary()) {
        instance.handOff(ArgumentsMadeAbsolute(), ActivationToken());
        return 0;
    }
    namido::TNamido1Form form;
    QObject::connect(&instance, &namido::SingleInstance::pathReceived, &form,
                     &namido::TNamido1Form::WMCopyData);
    QObject::connect(&instance, &namido::SingleInstance::activationRequested, &form,
                     &namido::TNamido1Form::BringToFront);
    form.show();
    return namido::TNamidoApplication::exec();
}
