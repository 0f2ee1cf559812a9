#pragma once

// Something for screen readers to say once, when the program and not the user
// moves on (a seek has landed, the user asked for the time). AT-SPI as Qt 6.4
// serves it has no announcement; what screen readers speak of their own accord
// is a notification that shows, as the desktop's own are read. The announcer
// is that notification: a child widget never drawn, which to assistive
// technologies shows with the text as its name for a few seconds.

#include <QAccessibleWidget>
#include <QTimer>
#include <QWidget>

namespace namido {

class Announcer : public QWidget {
    Q_OBJECT
public:
    // How long an announcement stays shown to screen readers.
    static constexpr int ShownInterval = 5000;

    explicit Announcer(QWidget* parent);

    // Shows `text` to screen readers, after whatever was shown before.
    void announce(const QString& text);
    bool isAnnouncing() const { return m_shownFor.isActive(); }

private:
    void notifyShown(bool shown);

    QTimer m_shownFor;
};

// The notification as assistive technologies see it, shown while it announces.
class AnnouncerAccessible : public QAccessibleWidget {
public:
    explicit AnnouncerAccessible(Announcer* announcer);
    QAccessible::State state() const override;
};

// For QAccessible::installFactory: the interface of an announcer.
QAccessibleInterface* AnnouncerAccessibleFactory(const QString& className, QObject* object);

} // namespace namido
