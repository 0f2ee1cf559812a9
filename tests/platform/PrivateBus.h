#pragma once

// A D-Bus session bus of the test's own, and stand-ins for the desktop
// services that answer on it.

#include <QDBusConnection>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace namido::test {

// A dbus-daemon whose socket lives in a temporary folder, gone with it.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Empty when the bus could not be started; whyNot() then says why.
    const QString& address() const { return m_address; }
    const QString& whyNot() const { return m_whyNot; }

    // A connection of its own to the bus under `name`, closed with the bus.
    QDBusConnection connection(const QString& name);
    // Offers `service` on a connection of its own, with `object` at `path`.
    bool offer(const QString& service, const QString& path, QObject* object);

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
    QString m_whyNot;
    QStringList m_connections;
};

// A stand-in for the desktop's file manager, recording what it is asked to show.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shown;
    // Offers it on `bus` under its well-known name.
    bool offerOn(PrivateBus& bus);

public slots:
    void ShowItems(const QStringList& uris, const QString& startupId);
};

} // namespace namido::test
