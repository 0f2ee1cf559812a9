#pragma once

#include <QString>

namespace namido {

// The user's own data folder: $XDG_DATA_HOME when it is an absolute path,
// else ~/.local/share.
QString XdgDataHome();

// The user's own configuration folder: $XDG_CONFIG_HOME when it is an
// absolute path, else ~/.config.
QString XdgConfigHome();

// The user's videos folder, as `xdg-user-dir VIDEOS` names it (XDG_VIDEOS_DIR
// of ~/.config/user-dirs.dirs, else ~/Videos), when it exists; else the home
// folder.
QString XdgVideosFolder();

} // namespace namido
