#pragma once

#include <QLoggingCategory>

namespace namido {

// Desktop services log only debug messages, silent unless the category is
// switched on (QT_LOGGING_RULES="namido.desktop.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcDesktop)

} // namespace namido
