/*
 * Looks up the user's data, configuration and videos folders anew at each call, falling back to a
 * place under the home folder, or to the home folder itself.
 */
#include "platform/XdgHomes.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace namido {

namespace {

// A relative value is invalid by the base-directory rules and is ignored.
QString FromEnvironment(const char* variable, const QString& fallbackUnderHome) {
    const QString configured = qEnvironmentVariable(variable);
    // An unset variable reads as an empty string, which is not absolute, so it takes the fallback
    // too.
    if (QDir::isAbsolutePath(configured))
        return configured;
    return QDir::homePath() + fallbackUnderHome;
}

} // namespace

QString XdgDataHome() {
    return FromEnvironment("XDG_DATA_HOME", QStringLiteral("/.local/share"));
}

QString XdgConfigHome() {
    return FromEnvironment("XDG_CONFIG_HOME", QStringLiteral("/.config"));
}

QString XdgVideosFolder() {
    const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    return !videos.isEmpty() && QFileInfo(videos).isDir() ? videos : QDir::homePath();
}

} // namespace namido
