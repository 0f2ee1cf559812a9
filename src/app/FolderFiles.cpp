// The next and the previous file of the current file's folder, opened through
// the open queue like every other open.

#include "app/FolderOrder.h"
#include "app/Namido1Form.h"
#include "unicode/wsFileOp.h"

namespace namido {

void TNamido1Form::ActionNextFile1Execute() {
    OpenNeighbourFile(+1);
}

void TNamido1Form::ActionPrevFile1Execute() {
    OpenNeighbourFile(-1);
}

// The folder is listed by its bytes: names that are not UTF-8 come and go as
// every other. Past the last file (or before the first) nothing opens, and
// the picture says so.
void TNamido1Form::OpenNeighbourFile(int step) {
    if (FCurrentFile.isEmpty())
        return;
    const QString folder = ExtractFileDirW(FCurrentFile);
    const std::optional<QString> name = NeighbourInFolder(
        ReadableFilesInFolderW(folder), ExtractFileNameW(FCurrentFile), step, FPlayableExtensions);
    if (!name) {
        ShowOnPicture(step > 0 ? QStringLiteral("次のファイルはありません")
                               : QStringLiteral("前のファイルはありません"));
        return;
    }
    QueueFile(folder + QLatin1Char('/') + *name);
}

} // namespace namido
