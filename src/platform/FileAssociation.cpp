#include "platform/FileAssociation.h"

#include "platform/DesktopEntry.h"
#include "platform/MimeAppsList.h"
#include "platform/PlatformLog.h"
#include "platform/PlayableTypes.h"
#include "platform/XdgHomes.h"
#include "unicode/ReplaceFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <optional>

namespace namido {

namespace {

// The desktop's cache tool answers at once; one that does not is left behind.
constexpr int kCacheToolLimitMs = 10000;

bool WriteFile(const QString& path, const QByteArray& contents) {
    return QDir().mkpath(QFileInfo(path).absolutePath()) && ReplaceFileContentsW(path, contents);
}

// What the file holds now: empty when it does not exist, nothing when it
// exists but cannot be read (it must then not be replaced).
std::optional<QByteArray> CurrentContents(const QString& path) {
    QFile file(path);
    if (!file.exists())
        return QByteArray();
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// Refreshes mimeinfo.cache in the user's applications folder, through which
// some desktops find the programs for a type.
void RefreshApplicationsCache(const QString& folder) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
    if (tool.isEmpty())
        return;
    QProcess process;
    process.start(tool, {QStringLiteral("-q"), folder});
    if (!process.waitForFinished(kCacheToolLimitMs)) {
        qCDebug(lcDesktop) << "update-desktop-database did not finish";
        process.kill();
        process.waitForFinished();
    }
}

} // namespace

QStringList AssociatedMimeTypes() {
    QStringList extensions;
    for (const char16_t* extension : kAssociatedExtensions)
        extensions << QString::fromUtf16(extension);
    return MimeTypesForExtensions(extensions);
}

QString UserDesktopEntryPath() {
    return XdgDataHome() + QStringLiteral("/applications/") + QString::fromUtf16(kDesktopFileId);
}

QString MimeAppsListPath() {
    return XdgConfigHome() + QStringLiteral("/mimeapps.list");
}

QString AssociateFileTypes(const QString& programPath) {
    const QStringList types = AssociatedMimeTypes();
    // Of the same id as the installed entry, it hides that one: it must offer
    // everything the installed one offers, only for this copy.
    const QString entryPath = UserDesktopEntryPath();
    const QByteArray entry = InstalledDesktopEntry();
    if (entry.isEmpty() || !WriteFile(entryPath, WithProgram(entry, programPath)))
        return entryPath;

    const QString listPath = MimeAppsListPath();
    const std::optional<QByteArray> list = CurrentContents(listPath);
    if (!list)
        return listPath;
    const QString chosen =
        WithDefaultApplication(QString::fromUtf8(*list), QString::fromUtf16(kDesktopFileId), types);
    if (!WriteFile(listPath, chosen.toUtf8()))
        return listPath;

    RefreshApplicationsCache(QFileInfo(entryPath).absolutePath());
    return {};
}

} // namespace namido
