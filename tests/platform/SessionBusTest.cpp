// Where the desktop offers no session bus, the program does without one
// rather than have libdbus fork it to start one.

#include "PeerSupport.h"

#include "platform/SessionBus.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QFile>
#include <QLocalServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace namido {
namespace {

using test::kUnset;
using test::ScopedEnv;

TEST(SessionBus, AnAnnouncedBusIsLeftAsItIs) {
    QTemporaryDir runtime;
    QLocalServer bus;
    ASSERT_TRUE(bus.listen(runtime.filePath(QStringLiteral("bus"))));
    const struct {
        const char* name;
        QByteArray address;
        QByteArray runtimeFolder;
    } cases[] = {
        {"by its address", "unix:path=/run/user/1000/bus", "/nowhere"},
        {"by the socket in the runtime folder", kUnset, QFile::encodeName(runtime.path())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", c.address);
        const ScopedEnv folder("XDG_RUNTIME_DIR", c.runtimeFolder);
        EXPECT_TRUE(SessionBusAnnounced());
        DoWithoutUnannouncedSessionBus();
        EXPECT_EQ(qgetenv("DBUS_SESSION_BUS_ADDRESS"), c.address);
    }
}

// No address, and in the runtime folder nothing, or a file that is no socket:
// a connection to the session bus fails at once, and names no bus started
// for it.
TEST(SessionBus, WithoutOneAConnectionFailsAtOnce) {
    QTemporaryDir runtime;
    QFile notASocket(runtime.filePath(QStringLiteral("bus")));
    for (const bool withFile : {false, true}) {
        SCOPED_TRACE(withFile ? "a file named bus" : "no bus");
        if (withFile) {
            ASSERT_TRUE(notASocket.open(QIODevice::WriteOnly));
            notASocket.close();
        }
        const ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", kUnset);
        const ScopedEnv folder("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        EXPECT_FALSE(SessionBusAnnounced());
        DoWithoutUnannouncedSessionBus();
        EXPECT_FALSE(qgetenv("DBUS_SESSION_BUS_ADDRESS").isEmpty());
        const QDBusConnection bus = QDBusConnection::connectToBus(
            QDBusConnection::SessionBus, QStringLiteral("without-%1").arg(withFile));
        EXPECT_FALSE(bus.isConnected());
        EXPECT_FALSE(bus.lastError().message().contains(QStringLiteral("launch")))
            << bus.lastError().message().toStdString();
        QDBusConnection::disconnectFromBus(bus.name());
    }
}

} // namespace
} // namespace namido
