/*
 * Defines the logging category for desktop services, passing info and above by default.
 */
#include "platform/PlatformLog.h"

namespace namido {

Q_LOGGING_CATEGORY(lcDesktop, "namido.desktop", QtInfoMsg)

} // namespace namido
