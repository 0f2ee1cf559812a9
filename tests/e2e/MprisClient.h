#pragma once

// The program's media-player interface (MPRIS) as the desktop reaches it, on
// a session bus of the test's own: calls, properties, and the waits for them.

#include "ProgramSandbox.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>

namespace namido::test {

class MprisClient {
public:
    static constexpr int kBound = 30000;
    static const QString kService;
    static const QString kPath;
    static const QString kPlayer;
    static const QString kRoot;
    static const QString kProperties;

    // Connects to the bus at `address`; isConnected() says whether it could.
    explicit MprisClient(const QString& address);
    bool isConnected() const { return m_connection.isConnected(); }
    QDBusConnection& connection() { return m_connection; }

    // Whether the program has come onto the bus within the bound.
    bool waitForPlayer();
    QDBusMessage call(const QString& interface, const QString& method,
                      const QVariantList& arguments = {});
    QVariant get(const QString& name, const QString& interface = kPlayer);
    QVariantMap metadata() { return get(QStringLiteral("Metadata")).toMap(); }
    qlonglong position() { return get(QStringLiteral("Position")).toLongLong(); }
    bool waitForStatus(const QString& status);
    // Moves the open track to `positionUs`.
    void setPosition(qlonglong positionUs);

    // A property's value out of its D-Bus wrapping.
    static QVariant unwrap(const QVariant& value);

private:
    QDBusConnection m_connection;
};

// The real program, offscreen, on a session bus of the test's own, with a
// client of its MPRIS interface there. Skipped without dbus-daemon.
class MprisProgramTest : public ::testing::Test {
protected:
    void SetUp() override;

    PrivateSessionBus bus_;
    ProgramSandbox sandbox;
    MprisClient client{bus_.address()};
};

} // namespace namido::test
