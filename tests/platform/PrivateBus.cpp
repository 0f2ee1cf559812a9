/*
 * Runs a dbus-daemon on a socket in a temporary folder and hands out named connections to it. The
 * constructor either gets an address or records a reason, so callers check address() before they
 * connect. A fake service joins through offer(), on a connection named after the service.
 */
#include "PrivateBus.h"

#include "PeerSupport.h"

#include <QStandardPaths>

namespace namido::test {

PrivateBus::PrivateBus() {
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
        m_whyNot = QStringLiteral("dbus-daemon is not installed (Debian package dbus)");
        return;
    }
    // With --nofork the daemon stays the direct child, so kill() reaches it. The address it prints
    // doubles as the sign that it is up.
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"),
                    QStringLiteral("--print-address"),
                    QStringLiteral("--address=unix:path=") + m_folder.filePath("bus")});
    if (const auto line = NextLine(m_daemon))
        m_address = QString::fromUtf8(line->trimmed());
    else
        m_whyNot = QString::fromUtf8(m_daemon.readAllStandardError());
}

PrivateBus::~PrivateBus() {
    for (const QString& name : std::as_const(m_connections))
        QDBusConnection::disconnectFromBus(name);
    // Waiting here ends the daemon before the members, among them the folder with its socket, are
    // destroyed.
    m_daemon.kill();
    m_daemon.waitForFinished();
}

QDBusConnection PrivateBus::connection(const QString& name) {
    // Qt shares connections by name across the process: make it this bus's own.
    const QString unique = name + QLatin1Char('@') + m_address;
    if (!m_connections.contains(unique))
        m_connections << unique;
    return QDBusConnection::connectToBus(m_address, unique);
}

bool PrivateBus::offer(const QString& service, const QString& path, QObject* object) {
    QDBusConnection bus = connection(service);
    // The object comes first: once the name is on the bus, a caller may already expect the path to
    // answer.
    return bus.registerObject(path, object, QDBusConnection::ExportAllSlots) &&
           bus.registerService(service);
}

bool FakeFileManager::offerOn(PrivateBus& bus) {
    return bus.offer(QStringLiteral("org.freedesktop.FileManager1"),
                     QStringLiteral("/org/freedesktop/FileManager1"), this);
}

void FakeFileManager::ShowItems(const QStringList& uris, const QString& startupId) {
    Q_UNUSED(startupId);
    shown << uris;
}

} // namespace namido::test
