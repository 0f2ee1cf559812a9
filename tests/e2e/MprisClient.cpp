/*
 * Drives a running player over D-Bus as an outside MPRIS controller would, and prepares the bus
 * and environment for the tests that do so. Method calls and property reads go through one
 * blocking call with a time limit, and the waits repeat their question until the answer fits or
 * the limit is reached. The fixture sets up the environment before a test body starts.
 */
#include "MprisClient.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QTest>

#include <atomic>

namespace namido::test {

const QString MprisClient::kService = QStringLiteral("org.mpris.MediaPlayer2.namido3");
const QString MprisClient::kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString MprisClient::kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString MprisClient::kRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString MprisClient::kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

namespace {

// Every client its own connection name: Qt keeps connections by name.
QString NewConnectionName() {
    // Connecting under a name already in use would return the old connection, even for another bus
    // address. The count is raised first, so names start at mpris-client-1.
    static std::atomic<int> connections;
    return QStringLiteral("mpris-client-%1").arg(++connections);
}

} // namespace

MprisClient::MprisClient(const QString& address)
    : m_connection(QDBusConnection::connectToBus(address, NewConnectionName())) {}

bool MprisClient::waitForPlayer() {
    return QTest::qWaitFor(
        [&] { return m_connection.interface()->isServiceRegistered(kService).value(); }, kBound);
}

QDBusMessage MprisClient::call(const QString& interface, const QString& method,
                               const QVariantList& arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, interface, method);
    message.setArguments(arguments);
    return m_connection.call(message, QDBus::Block, kBound);
}

// The reply holds the value inside a D-Bus variant, which unwrap() removes. A reply without
// arguments gives an invalid QVariant.
QVariant MprisClient::get(const QString& name, const QString& interface) {
    const QDBusMessage reply = call(kProperties, QStringLiteral("Get"), {interface, name});
    return reply.arguments().isEmpty() ? QVariant() : unwrap(reply.arguments().first());
}

bool MprisClient::waitForStatus(const QString& status) {
    return QTest::qWaitFor(
        [&] { return get(QStringLiteral("PlaybackStatus")).toString() == status; }, kBound);
}

void MprisClient::setPosition(qlonglong positionUs) {
    // MPRIS ignores a position sent with another track's id, so the current id is read just before
    // the call.
    const QDBusObjectPath track =
        metadata().value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>();
    call(kPlayer, QStringLiteral("SetPosition"), {QVariant::fromValue(track), positionUs});
}

void MprisProgramTest::SetUp() {
    // Skipping in SetUp() also keeps the test body from running.
    if (bus_.address().isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed (Debian package dbus)";
    ASSERT_TRUE(sandbox.isValid());
    ASSERT_TRUE(client.isConnected());
    sandbox.environment().insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_.address());
    sandbox.environment().insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
}

// Calls itself until no variant is left around the value. A value still in D-Bus form is read as a
// map from names to values, the shape of the metadata.
QVariant MprisClient::unwrap(const QVariant& value) {
    if (value.canConvert<QDBusVariant>())
        return unwrap(value.value<QDBusVariant>().variant());
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    return value;
}

} // namespace namido::test
