#include "controls/TwoColumnMenuAccessible.h"

#include "controls/TwoColumnMenu.h"

#include <QAction>
#include <QMenu>

namespace namido {

QString CaptionWithoutAccessKey(const QString& caption) {
    QString read;
    read.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i; // the "&" goes; what follows stays, an "&" of "&&" too
        read += caption[i];
    }
    return read;
}

QAccessibleInterface* AccessibleMenuEntry(TwoColumnMenu* menu, QAction* entry) {
    // Registered with the entry as its object, the interface is found again
    // by the entry and deleted with it.
    if (QAccessibleInterface* known = QAccessible::queryAccessibleInterface(entry))
        return known;
    auto* made = new TwoColumnMenuEntryAccessible(menu, entry);
    QAccessible::registerAccessibleInterface(made);
    return made;
}

QAccessibleInterface* TwoColumnMenuAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(TwoColumnMenu::staticMetaObject.className()))
        return new TwoColumnMenuAccessible(static_cast<TwoColumnMenu*>(object));
    return nullptr;
}

// ---- The menu -----------------------------------------------------------------------

TwoColumnMenuAccessible::TwoColumnMenuAccessible(TwoColumnMenu* menu)
    : QAccessibleWidget(menu, QAccessible::PopupMenu) {}

TwoColumnMenu* TwoColumnMenuAccessible::menu() const {
    return static_cast<TwoColumnMenu*>(widget());
}

QList<QAction*> TwoColumnMenuAccessible::shownEntries() const {
    QList<QAction*> shown = menu()->entries();
    shown.removeIf([](const QAction* entry) { return !entry->isVisible(); });
    return shown;
}

int TwoColumnMenuAccessible::childCount() const {
    return int(shownEntries().size());
}

QAccessibleInterface* TwoColumnMenuAccessible::child(int index) const {
    const QList<QAction*> shown = shownEntries();
    if (index < 0 || index >= shown.size())
        return nullptr;
    return AccessibleMenuEntry(menu(), shown[index]);
}

int TwoColumnMenuAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (!child)
        return -1;
    return int(shownEntries().indexOf(qobject_cast<QAction*>(child->object())));
}

QAccessibleInterface* TwoColumnMenuAccessible::childAt(int x, int y) const {
    const QPoint at = menu()->mapFromGlobal(QPoint(x, y));
    for (QAction* entry : shownEntries()) {
        if (menu()->actionGeometry(entry).contains(at))
            return AccessibleMenuEntry(menu(), entry);
    }
    return nullptr;
}

// ---- One entry ----------------------------------------------------------------------

TwoColumnMenuEntryAccessible::TwoColumnMenuEntryAccessible(TwoColumnMenu* menu, QAction* entry)
    : m_menu(menu), m_entry(entry) {}

bool TwoColumnMenuEntryAccessible::isValid() const {
    return m_menu && m_entry;
}

QObject* TwoColumnMenuEntryAccessible::object() const {
    return m_entry;
}

QWindow* TwoColumnMenuEntryAccessible::window() const {
    return m_menu ? m_menu->windowHandle() : nullptr;
}

QAccessibleInterface* TwoColumnMenuEntryAccessible::parent() const {
    return QAccessible::queryAccessibleInterface(m_menu);
}

// A submenu is a menu of its own: it reports its entries when it opens.
QAccessibleInterface* TwoColumnMenuEntryAccessible::child(int) const {
    return nullptr;
}

int TwoColumnMenuEntryAccessible::childCount() const {
    return 0;
}

int TwoColumnMenuEntryAccessible::indexOfChild(const QAccessibleInterface*) const {
    return -1;
}

QAccessibleInterface* TwoColumnMenuEntryAccessible::childAt(int, int) const {
    return nullptr;
}

QString TwoColumnMenuEntryAccessible::text(QAccessible::Text type) const {
    if (!isValid() || m_entry->isSeparator())
        return QString();
    switch (type) {
    case QAccessible::Name:
        return CaptionWithoutAccessKey(TwoColumnMenu::captionOf(m_entry));
    case QAccessible::Accelerator:
        return TwoColumnMenu::shortcutTextOf(m_entry);
    default:
        return QString();
    }
}

void TwoColumnMenuEntryAccessible::setText(QAccessible::Text, const QString&) {}

QRect TwoColumnMenuEntryAccessible::rect() const {
    if (!isValid())
        return QRect();
    return m_menu->actionGeometry(m_entry).translated(m_menu->mapToGlobal(QPoint(0, 0)));
}

// A checkable entry is a check box: AT-SPI, as Qt serves it, carries no
// "checkable" state, and without it an unchecked entry could not be told from
// a plain one (a checked one shows its check either way).
QAccessible::Role TwoColumnMenuEntryAccessible::role() const {
    if (!m_entry)
        return QAccessible::MenuItem;
    if (m_entry->isSeparator())
        return QAccessible::Separator;
    return m_entry->isCheckable() ? QAccessible::CheckBox : QAccessible::MenuItem;
}

QAccessible::State TwoColumnMenuEntryAccessible::state() const {
    QAccessible::State state;
    if (!isValid())
        return state;
    state.invisible = !m_menu->isVisible() || !m_entry->isVisible();
    state.disabled = m_entry->isSeparator() || !m_entry->isEnabled();
    state.focusable = !state.disabled;
    state.focused = m_menu->isVisible() && m_menu->activeAction() == m_entry;
    state.checkable = m_entry->isCheckable();
    state.checked = m_entry->isCheckable() && m_entry->isChecked();
    state.hasPopup = m_entry->menu() != nullptr;
    return state;
}

// An entry that opens a submenu says so by its action: AT-SPI, as Qt serves
// it, carries no "has popup" state either.
void* TwoColumnMenuEntryAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
}

QStringList TwoColumnMenuEntryAccessible::actionNames() const {
    if (!isValid() || m_entry->isSeparator())
        return {};
    return {m_entry->menu() ? showMenuAction() : pressAction()};
}

void TwoColumnMenuEntryAccessible::doAction(const QString& actionName) {
    if (isValid() && actionNames().contains(actionName))
        m_menu->activateEntry(m_entry);
}

QStringList TwoColumnMenuEntryAccessible::keyBindingsForAction(const QString&) const {
    const QString shortcut = text(QAccessible::Accelerator);
    return shortcut.isEmpty() ? QStringList() : QStringList{shortcut};
}

} // namespace namido
