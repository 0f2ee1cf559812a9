#include "controls/Announcer.h"

#include <QAccessible>

namespace namido {

Announcer::Announcer(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide(); // for good: only its accessible side ever shows
    m_shownFor.setSingleShot(true);
    m_shownFor.setInterval(ShownInterval);
    connect(&m_shownFor, &QTimer::timeout, this, [this] { notifyShown(false); });
}

// The name changes before the notification shows, so that a screen reader
// reading it on the "showing" notice reads the new text. A text shown again
// shows again: each announcement is one "showing" notice.
void Announcer::announce(const QString& text) {
    if (isAnnouncing()) {
        m_shownFor.stop();
        notifyShown(false);
    }
    setAccessibleName(text);
    m_shownFor.start();
    notifyShown(true);
}

void Announcer::notifyShown(bool shown) {
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(this, shown ? QAccessible::ObjectShow : QAccessible::ObjectHide);
    QAccessible::updateAccessibility(&event);
}

AnnouncerAccessible::AnnouncerAccessible(Announcer* announcer)
    : QAccessibleWidget(announcer, QAccessible::Notification) {}

QAccessible::State AnnouncerAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.invisible = !static_cast<Announcer*>(widget())->isAnnouncing();
    state.offscreen = state.invisible;
    state.focusable = false;
    return state;
}

QAccessibleInterface* AnnouncerAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(Announcer::staticMetaObject.className()))
        return new AnnouncerAccessible(static_cast<Announcer*>(object));
    return nullptr;
}

} // namespace namido
