/*
 * Checks the D-Bus calls ScreenSaverInhibitor makes, against a fake screen-saver service on a
 * private bus. The inhibitor and the fake sit on separate connections but share the test's thread,
 * so neither gets anywhere unless the event loop is pumped. The fake logs each call with its
 * cookie, and the tests compare that log. Tests that expect the service to answer call
 * offerService() before inhibit().
 */
#include "PeerSupport.h"
#include "PrivateBus.h"

#include "platform/ScreenSaverInhibitor.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <gtest/gtest.h>

#include <memory>

namespace namido {
namespace {

// A stand-in for the desktop's screen-saver service, recording each call.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QStringList calls;

public slots:
    uint Inhibit(const QString& application, const QString& reason) {
        // The log shows the cookie about to be returned: the first call ends in "-> 41", a second
        // would end in "-> 42". A matching release therefore reads "UnInhibit 41".
        calls << QStringLiteral("Inhibit %1 %2 -> %3").arg(application, reason).arg(m_next);
        return m_next++;
    }
    void UnInhibit(uint cookie) { calls << QStringLiteral("UnInhibit %1").arg(cookie); }

private:
    uint m_next = 41;
};

// Holds only for the first Inhibit a fake receives, since the cookie is fixed at 41.
QString InhibitCall() {
    return QStringLiteral("Inhibit namido3 %1 -> 41").arg(ScreenSaverInhibitor::kReason.toString());
}

// A session bus of the test's own, with the inhibitor's connection to it and
// (once offered) the fake service on a second connection.
class ScreenSaverInhibitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so the tests need not check for
        // the bus themselves.
        if (m_bus.address().isEmpty())
            GTEST_SKIP() << m_bus.whyNot().toStdString();
        m_inhibitor = std::make_unique<ScreenSaverInhibitor>(m_bus.connection("client"));
    }

    // The inhibitor goes first, while the bus and the fake service still exist.
    void TearDown() override { m_inhibitor.reset(); }

    void offerService() {
        ASSERT_TRUE(m_bus.offer(QStringLiteral("org.freedesktop.ScreenSaver"),
                                QStringLiteral("/org/freedesktop/ScreenSaver"), &m_service));
    }

    // Returns once the bus has passed on every message the inhibitor sent so
    // far and the answers to them have been taken: the bus keeps the order
    // of one connection's messages.
    void settle() {
        // Addressed to the bus daemon itself, so it is answered even when no screen-saver service
        // has been offered.
        const QDBusMessage ping = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
        // It has to be the inhibitor's own connection, "client": the order of messages holds only
        // within one connection.
        QDBusPendingCallWatcher watcher(m_bus.connection("client").asyncCall(ping));
        // The signal, not isFinished(): answers reach this thread in order.
        bool answered = false;
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, [&] { answered = true; });
        ASSERT_TRUE(test::PumpUntil([&] { return answered; }));
    }

    bool waitForCalls(qsizetype count) {
        // Returns as soon as enough calls are logged, so it cannot show that no more will follow.
        return test::PumpUntil([&] { return m_service.calls.size() >= count; }, 20000);
    }

    test::PrivateBus m_bus;
    FakeScreenSaver m_service;
    std::unique_ptr<ScreenSaverInhibitor> m_inhibitor;
};

TEST_F(ScreenSaverInhibitorTest, InhibitThenReleaseEachReachTheServiceOnce) {
    offerService();

    // The second request comes while the first is still unanswered, and the one further down when
    // the inhibition is already held; neither may cause another call.
    m_inhibitor->inhibit();
    m_inhibitor->inhibit();
    ASSERT_TRUE(test::PumpUntil([&] { return m_inhibitor->isHeld(); }));
    m_inhibitor->inhibit();
    m_inhibitor->release();
    m_inhibitor->release();
    ASSERT_TRUE(waitForCalls(2));
    // Two logged calls do not rule out a third on its way, so the comparison waits until
    // everything sent has passed.
    settle();

    EXPECT_EQ(m_service.calls, QStringList({InhibitCall(), QStringLiteral("UnInhibit 41")}));
    EXPECT_FALSE(m_inhibitor->isHeld());
}

TEST_F(ScreenSaverInhibitorTest, ReleaseBeforeTheAnswerStillGivesTheInhibitionBack) {
    offerService();

    m_inhibitor->inhibit();
    // The event loop has not run since inhibit(), so no cookie is known yet; UnInhibit can only be
    // sent after the answer brings 41.
    m_inhibitor->release();
    ASSERT_TRUE(waitForCalls(2));

    EXPECT_EQ(m_service.calls, QStringList({InhibitCall(), QStringLiteral("UnInhibit 41")}));
    EXPECT_FALSE(m_inhibitor->isHeld());
}

TEST_F(ScreenSaverInhibitorTest, InhibitorGoingAwayGivesTheInhibitionBack) {
    offerService();
    m_inhibitor->inhibit();
    ASSERT_TRUE(test::PumpUntil([&] { return m_inhibitor->isHeld(); }));

    // Destroyed without release(): the destructor alone has to cause the UnInhibit.
    m_inhibitor.reset();

    ASSERT_TRUE(waitForCalls(2));
    EXPECT_EQ(m_service.calls.last(), QStringLiteral("UnInhibit 41"));
}

TEST_F(ScreenSaverInhibitorTest, MissingServiceIsSilentAndALaterOneIsStillAsked) {
    m_inhibitor->inhibit();
    // Lets the bus's error answer arrive, so that the check covers a refused request and not one
    // still pending.
    settle();
    EXPECT_FALSE(m_inhibitor->isHeld());
    m_inhibitor->release();

    offerService();
    m_inhibitor->inhibit();
    ASSERT_TRUE(waitForCalls(1));
    // Cookie 41 shows that the earlier attempt never reached the fake.
    EXPECT_EQ(m_service.calls, QStringList{InhibitCall()});
}

TEST(ScreenSaverInhibitorWithoutBus, NothingHappens) {
    const QDBusConnection none = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/namido-bus"), QStringLiteral("namido-no-bus"));
    // Makes sure the connection really is dead, or the rest would prove nothing.
    ASSERT_FALSE(none.isConnected());
    {
        // The inner block destroys the inhibitor before its connection's name is removed below.
        ScreenSaverInhibitor inhibitor(none);
        inhibitor.inhibit();
        QCoreApplication::processEvents();
        EXPECT_FALSE(inhibitor.isHeld());
        inhibitor.release();
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("namido-no-bus"));
}

} // namespace
} // namespace namido

#include "ScreenSaverInhibitorTest.moc"
