// The thirty most recent files and the history submenu. The list follows the
// settings file: it is read again at every addition and every opening of the
// submenu.

#include "app/HistoryRules.h"
#include "app/Namido1Form.h"
#include "platform/RecentFiles.h"
#include "unicode/wsFileOp.h"
#include "unicode/wsMemIni.h"

#include <QAction>

namespace namido {

void TNamido1Form::ReloadHistory() {
    TMemIniFileW ini(FSettingsPath);
    FHistory.clear();
    for (int n = 1; n <= kHistorySize; ++n) {
        const QString entry = ini.ReadWideValue("HIST", QByteArray::number(n), QByteArray());
        if (!entry.isEmpty())
            FHistory.append(entry);
    }
}

void TNamido1Form::AddToHistory(const QString& path) {
    if (!FileExistsW(path))
        return;
    ReloadHistory();
    // File names are case-sensitive on Linux: only an equal path is the same file.
    FHistory.removeOne(path);
    FHistory.append(path);
    if (FHistory.size() > kHistorySize)
        FHistory.removeFirst();
    AddToRecentFiles(path);
}

void TNamido1Form::Hist1Click() {
    ReloadHistory();
    FHistory.removeIf([](const QString& entry) { return !FileExistsW(entry); });
    for (int k = 1; k <= kHistorySize; ++k) {
        const QString hint = k <= FHistory.size() ? FHistory[k - 1] : QString();
        h[k]->setToolTip(hint);
        h[k]->setData(hint);
        h[k]->setText(HistoryCaption(hint));
        h[k]->setVisible(!hint.isEmpty());
    }
    int accel = 0;
    for (int k = kHistorySize; k >= 1; --k) {
        if (h[k]->isVisible())
            h[k]->setText(QLatin1Char('&') + QChar(HistoryAccelChars[accel++]) +
                          QStringLiteral(") ") + h[k]->text());
    }
}

void TNamido1Form::H1to10Click(QAction* item) {
    QueueFile(item->data().toString());
}

} // namespace namido
