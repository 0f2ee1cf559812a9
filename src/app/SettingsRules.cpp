#include "app/SettingsRules.h"

#include "platform/SystemFolders.h"
#include "platform/XdgHomes.h"
#include "unicode/NativePaths.h"
#include "unicode/wsFileOp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <unistd.h>

namespace namido {

QString ConfigHome() {
    return XdgConfigHome();
}

QString SettingsPath(const QString& programPath, const QString& configHome,
                     const QString& packageLists) {
    const QString inConfigHome = configHome + QStringLiteral("/namido3/namido3.ini");
    if (programPath.isEmpty())
        return inConfigHome;
    const QString beside = ChangeFileExtW(programPath, QStringLiteral(".ini"));
    const QString folder = ExtractFileDirW(programPath);
    const bool folderWritable =
        QFileInfo(folder).isDir() && ::access(NativeFromPath(folder).constData(), W_OK) == 0;
    // The system test last: it may read the package lists.
    if ((QFile::exists(beside) || folderWritable) && !IsSystemFolder(folder, packageLists))
        return beside;
    return inConfigHome;
}

namespace {

// One axis of the fit. A span shorter than the minimum grows to it, and one
// lying wholly before the area starts at 0. Then a window running past the far
// edge is moved back; one larger than the area starts at 0 and is cut to it.
void FitSpan(int64_t& start, int64_t& length, int64_t limit, int64_t minimumLength) {
    length = std::max(length, minimumLength);
    if (start + length <= 0)
        start = 0;
    if (start + length <= limit)
        return;
    start = limit - length;
    if (start < 0) {
        length = start + length;
        start = 0;
    }
}

} // namespace

// Every result is within the 32-bit range: a span that was moved ends at the
// limit, one that fits keeps its stored values.
WindowPlace FitToWorkArea(const StoredRect& window, QSize workArea, QSize minimum) {
    int64_t left = window.left;
    int64_t width = window.width;
    int64_t top = window.top;
    int64_t height = window.height;
    FitSpan(left, width, workArea.width(), std::max(minimum.width(), 1));
    FitSpan(top, height, workArea.height(), std::max(minimum.height(), 1));
    return {QPoint(int(left), int(top)), QSize(int(width), int(height))};
}

} // namespace namido
