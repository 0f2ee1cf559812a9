// Program entry: one running copy per user and desktop. A second copy hands its
// files to the running one, asks it to come to the front, and ends without a
// window; when the running copy did not take them, it says so and fails.

#include "app/Application.h"
#include "app/HandOff.h"
#include "app/Namido1Form.h"
#include "media/engine/MediaEngine.h"
#include "platform/FrameMemory.h"
#include "platform/SessionBus.h"
#include "platform/SingleInstance.h"
#include "unicode/wsFileOp.h"

#include <sys/resource.h>

namespace {

// Every descriptor the hard limit allows: many hand-off peers at once, or a
// deep graph, must not run the program out of files.
void RaiseOpenFileLimit() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

} // namespace

int main(int, char** argv) {
    // Before any thread starts: libdbus would otherwise fork this process to
    // start a session bus where there is none.
    namido::DoWithoutUnannouncedSessionBus();
    // The allocator's settings come before any other thread allocates.
    namido::KeepFrameMemory();
    // GStreamer's registry and the plugins every graph uses load in the
    // background from the first instant, beside Qt's start-up and the window,
    // instead of after them: they are on the way to the first picture. A copy
    // that will only hand its files to the running one needs none of it (a
    // storm of such copies would each load every plugin for nothing).
    if (!namido::SingleInstance::runningCopyAnswers())
        namido::media::MediaEngine::warmUp();
    RaiseOpenFileLimit();
    // The command line carries file paths only (read by ParamStrW): Qt is given
    // none of it, so that a file named like one of its options ("-reverse",
    // "-platform") is opened like any other.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    namido::TNamidoApplication app(qtArgc, qtArgv);
    namido::SingleInstance instance;
    if (!instance.tryBecomePrimary()) {
        QStringList arguments;
        for (int i = 1; i <= namido::ParamCountW(); ++i)
            arguments.append(namido::ParamStrW(i));
        const namido::SingleInstance::HandOffResult handedOver =
            instance.handOff(namido::SingleInstance::absolutePaths(arguments),
                             namido::SingleInstance::activationTokenFromEnvironment());
        if (handedOver.complete)
            return 0;
        namido::ReportFailedHandOff(handedOver.undelivered);
        return 1;
    }
    namido::TNamido1Form form;
    namido::ConnectHandOff(instance, form);
    form.show();
    return namido::TNamidoApplication::exec();
}
