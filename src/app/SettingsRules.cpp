#include "app/SettingsRules.h"

#include "platform/XdgHomes.h"
#include "unicode/wsFileOp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace namido {

QString ConfigHome() {
    return XdgConfigHome();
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

namespace {

// One axis of the fit: a window running past the far edge is moved back; one
// larger than the area then starts at 0 and is cut to the area.
void FitSpan(int& start, int& length, int limit) {
    if (start + length <= limit)
        return;
    start = limit - length;
    if (start < 0) {
        length = start + length;
        start = 0;
    }
}

} // namespace

QRect FitToWorkArea(QRect window, QSize workArea) {
    int left = window.left();
    int width = window.width();
    int top = window.top();
    int height = window.height();
    FitSpan(left, width, workArea.width());
    FitSpan(top, height, workArea.height());
    return QRect(left, top, width, height);
}

} // namespace namido
