#include "app/SettingsRules.h"

#include "unicode/wsFileOp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace namido {

QString ConfigHome() {
    const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (configured.startsWith(QLatin1Char('/')))
        return configured;
    return QDir::homePath() + QStringLiteral("/.config");
}

QString SettingsPath(const QString& programPath, const QString& configHome) {
    const QString beside = ChangeFileExtW(programPath, QStringLiteral(".ini"));
    const QString folder = ExtractFileDirW(programPath);
    const bool folderWritable =
        QFileInfo(folder).isDir() && ::access(QFile::encodeName(folder).constData(), W_OK) == 0;
    if (!programPath.isEmpty() && (QFile::exists(beside) || folderWritable))
        return beside;
    return configHome + QStringLiteral("/namido3/namido3.ini");
}

QRect FitToWorkArea(QRect window, QSize workArea) {
    int left = window.left();
    int width = window.width();
    if (left + width > workArea.width()) {
        left = workArea.width() - width;
        if (left < 0) {
            width = left + width;
            left = 0;
        }
    }
    int top = window.top();
    int height = window.height();
    if (top + height > workArea.height()) {
        top = workArea.height() - height;
        if (top < 0) {
            height = top + height;
            top = 0;
        }
    }
    return QRect(left, top, width, height);
}

} // namespace namido
