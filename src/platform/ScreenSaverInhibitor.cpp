/*
 * Holds at most one inhibition, identified by the cookie the service returns, and reconciles it
 * with the latest wish. A request runs asynchronously, so the wish, the pending call and the held
 * cookie are tracked separately, and the answer is judged against the wish at the time it arrives.
 */
#include "platform/ScreenSaverInhibitor.h"

#include "platform/PlatformLog.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <utility>

namespace namido {

namespace {

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kInterface = QStringLiteral("org.freedesktop.ScreenSaver");
// A desktop service answers at once; one that does not is treated as absent.
constexpr int kCallLimitMs = 2000;

QDBusMessage Call(const QString& method) {
    return QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
}

} // namespace

ScreenSaverInhibitor::ScreenSaverInhibitor(QDBusConnection bus, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)) {}

ScreenSaverInhibitor::~ScreenSaverInhibitor() {
    if (m_cookie)
        giveBack(*m_cookie);
}

void ScreenSaverInhibitor::inhibit() {
    m_wanted = true;
    // Calling inhibit, release and inhibit again before the answer sends one request, and its
    // cookie is kept because the last wish was to inhibit.
    if (!m_cookie && !m_asking)
        askForInhibit();
}

void ScreenSaverInhibitor::release() {
    m_wanted = false;
    // The cookie is cleared as it is handed back, so a second release finds none and sends
    // nothing.
    if (m_cookie)
        giveBack(*std::exchange(m_cookie, std::nullopt));
}

void ScreenSaverInhibitor::askForInhibit() {
    if (!m_bus.isConnected())
        return;
    QDBusMessage message = Call(QStringLiteral("Inhibit"));
    message << kApplicationName.toString() << kReason.toString();
    m_asking = true;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message, kCallLimitMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &ScreenSaverInhibitor::takeAnswer);
}

void ScreenSaverInhibitor::takeAnswer(QDBusPendingCallWatcher* watcher) {
    // The watcher is still emitting its signal here, so its deletion waits for the event loop.
    watcher->deleteLater();
    m_asking = false;
    const QDBusPendingReply<uint> reply = *watcher;
    // The pending flag is already cleared, so after a refusal the next inhibit call asks again.
    if (reply.isError()) {
        qCDebug(lcDesktop) << "screen saver not inhibited:" << reply.error().message();
        return;
    }
    // If release came while the call was pending, it had no cookie to return, so the new one goes
    // straight back.
    if (m_wanted)
        m_cookie = reply.value();
    else
        giveBack(reply.value());
}

void ScreenSaverInhibitor::giveBack(uint cookie) {
    QDBusMessage message = Call(QStringLiteral("UnInhibit"));
    message << cookie;
    m_bus.send(message);
}

} // namespace namido
