/*
 * Asks the desktop's file manager over D-Bus to show a file, and opens the file's folder instead
 * when the bus is not connected or the call ends in an error. The answer comes later through the
 * event loop, so the caller regains control before the outcome is known.
 */
#include "platform/FileManager.h"

#include "platform/PlatformLog.h"
#include "unicode/NativePaths.h"
#include "unicode/wsFileOp.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QUrl>

namespace namido {

namespace {

const QString kService = QStringLiteral("org.freedesktop.FileManager1");
const QString kPath = QStringLiteral("/org/freedesktop/FileManager1");
const QString kInterface = QStringLiteral("org.freedesktop.FileManager1");

// URLs from the name's bytes: QUrl::fromLocalFile cannot carry a name that is
// not UTF-8.
void OpenFolder(const QString& file) {
    QDesktopServices::openUrl(QUrl::fromEncoded(FileUrlFromPath(ExtractFileDirW(file))));
}

} // namespace

void ShowInFileManager(const QString& file, const QDBusConnection& bus) {
    if (!bus.isConnected()) {
        OpenFolder(file);
        return;
    }
    QDBusMessage message =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("ShowItems"));
    const QString uri = QString::fromLatin1(FileUrlFromPath(file));
    message << QStringList{uri} << QString();
    // The watcher has no parent, so its handler deletes it, deferred because the watcher is still
    // emitting then. The path is captured by value, as this function has returned by that time.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [file](auto* finished) {
        finished->deleteLater();
        const QDBusPendingReply<> reply = *finished;
        if (reply.isError()) {
            qCDebug(lcDesktop) << "no file manager showed the file:" << reply.error().message();
            OpenFolder(file);
        }
    });
}

} // namespace namido
