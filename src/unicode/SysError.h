#pragma once

#include <QString>

namespace namido {

// The system's text for an errno value in the user's locale (the locale the
// environment names, whether or not the program has set it), without trailing
// blanks, control characters and full stops.
QString SysErrorMessage(int errorCode);

} // namespace namido
