#pragma once

// The two-column menu as assistive technologies (screen readers) see it: a
// popup menu whose children are its entries, column after column, each a menu
// item (a check box when it can be checked, or a separator) named by its
// caption without the access key's "&", with its check, its enabled state and
// whether it opens a submenu (its action is "ShowMenu" rather than "Press").
// The menu tells them when it opens and closes and which entry the keyboard or
// the pointer is on.

#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QPointer>

class QAction;

namespace namido {

class TwoColumnMenu;

class TwoColumnMenuAccessible : public QAccessibleWidget {
public:
    explicit TwoColumnMenuAccessible(TwoColumnMenu* menu);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

private:
    TwoColumnMenu* menu() const;
    QList<QAction*> shownEntries() const;
};

class TwoColumnMenuEntryAccessible : public QAccessibleInterface,
                                     public QAccessibleActionInterface {
public:
    TwoColumnMenuEntryAccessible(TwoColumnMenu* menu, QAction* entry);

    bool isValid() const override;
    QObject* object() const override;
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text type, const QString& text) override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    QPointer<TwoColumnMenu> m_menu;
    QPointer<QAction> m_entry;
};

// For QAccessible::installFactory: the interface of a two-column menu.
QAccessibleInterface* TwoColumnMenuAccessibleFactory(const QString& className, QObject* object);

// The interface of one entry of `menu`, made once and kept until the entry goes.
QAccessibleInterface* AccessibleMenuEntry(TwoColumnMenu* menu, QAction* entry);

// A caption as a screen reader reads it: the access key's "&" left out
// ("停止(&S)" reads "停止(S)"), a doubled "&&" read as one "&".
QString CaptionWithoutAccessKey(const QString& caption);

} // namespace namido
