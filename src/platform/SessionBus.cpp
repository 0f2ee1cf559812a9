#include "platform/SessionBus.h"

#include "unicode/NativePaths.h"

#include <QByteArray>
#include <QDir>

#include <sys/stat.h>
#include <unistd.h>

namespace namido {

namespace {

constexpr char kAddressVariable[] = "DBUS_SESSION_BUS_ADDRESS";
// An address of no transport libdbus knows: every connection fails at once.
constexpr char kNoBus[] = "disabled:";

} // namespace

bool SessionBusAnnounced() {
    if (!qEnvironmentVariableIsEmpty(kAddressVariable))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!QDir::isAbsolutePath(runtime))
        return false;
    // As libdbus checks it: a socket of this user.
    struct stat info {};
    return ::stat(NativeFromPath(runtime + QStringLiteral("/bus")).constData(), &info) == 0 &&
           S_ISSOCK(info.st_mode) && info.st_uid == ::geteuid();
}

void DoWithoutUnannouncedSessionBus() {
    if (!SessionBusAnnounced())
        qputenv(kAddressVariable, kNoBus);
}

} // namespace namido
