#pragma once

#include <QString>

namespace namido {

// The user's own data folder: $XDG_DATA_HOME when it is an absolute path,
// else ~/.local/share.
QString XdgDataHome();

// The user's own configuration folder: $XDG_CONFIG_HOME when it is an
// absolute path, else ~/.config.
QString XdgConfigHome();

} // namespace namido
