#pragma once

// Keeps the screen saver and the display's power-off away through the
// desktop's org.freedesktop.ScreenSaver service. Calls never block: the
// answer of Inhibit arrives later, and a release that comes first is carried
// out when it does. Without a session bus or without the service nothing
// happens and nothing is reported.

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringView>

#include <optional>

class QDBusPendingCallWatcher;

namespace namido {

class ScreenSaverInhibitor : public QObject {
    Q_OBJECT
public:
    explicit ScreenSaverInhibitor(QDBusConnection bus = QDBusConnection::sessionBus(),
                                  QObject* parent = nullptr);
    // Gives back an inhibition still held.
    ~ScreenSaverInhibitor() override;

    // Both may be called any number of times: only a change of state talks to
    // the service.
    void inhibit();
    void release();

    // The service has granted an inhibition that is still held.
    bool isHeld() const { return m_cookie.has_value(); }

    // What the desktop shows as the inhibiting program and its reason.
    static constexpr QStringView kApplicationName = u"namido3";
    static constexpr QStringView kReason = u"メディアを再生中";

private:
    void askForInhibit();
    void takeAnswer(QDBusPendingCallWatcher* watcher);
    void giveBack(uint cookie);

    QDBusConnection m_bus;
    std::optional<uint> m_cookie;
    bool m_wanted = false;
    bool m_asking = false;
};

} // namespace namido
