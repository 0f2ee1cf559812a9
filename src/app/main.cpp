// Program entry: one running copy per user and desktop. A second copy hands its
// files to the running one, asks it to come to the front, and ends without a
// window.

#include "app/Application.h"
#include "app/HandOff.h"
#include "app/Namido1Form.h"
#include "platform/SingleInstance.h"
#include "unicode/wsFileOp.h"

int main(int argc, char** argv) {
    namido::TNamidoApplication app(argc, argv);
    namido::SingleInstance instance;
    if (!instance.tryBecomePrimary()) {
        QStringList arguments;
        for (int i = 1; i <= namido::ParamCountW(); ++i)
            arguments.append(namido::ParamStrW(i));
        instance.handOff(namido::SingleInstance::absolutePaths(arguments),
                         namido::SingleInstance::activationTokenFromEnvironment());
        return 0;
    }
    namido::TNamido1Form form;
    namido::ConnectHandOff(instance, form);
    form.show();
    return namido::TNamidoApplication::exec();
}
