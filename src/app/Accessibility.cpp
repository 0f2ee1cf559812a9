#include "app/Accessibility.h"

#include "app/Namido1Form.h"
#include "controls/Announcer.h"
#include "controls/SeekBarAccessible.h"
#include "controls/TsumamiAccessible.h"
#include "controls/TwoColumnMenuAccessible.h"

#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QWidget>

namespace namido {
namespace {

// The main window is a plain widget, which Qt would show as a nameless filler.
QAccessibleInterface* MainWindowAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(TNamido1Form::staticMetaObject.className()))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

// Qt leaves popup windows out of the application's children, though a popup's
// parent is the application: an open menu is then found only through the focus
// moving into it, never by walking the tree from the application, as screen
// readers do to review a window. The open menus follow the windows here.
class ApplicationAccessible : public QAccessibleApplication {
public:
    int childCount() const override {
        return QAccessibleApplication::childCount() + int(openMenus().size());
    }
    QAccessibleInterface* child(int index) const override {
        const int windows = QAccessibleApplication::childCount();
        if (index < windows)
            return QAccessibleApplication::child(index);
        const QList<QWidget*> menus = openMenus();
        return index - windows < menus.size()
                   ? QAccessible::queryAccessibleInterface(menus[index - windows])
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const int window = QAccessibleApplication::indexOfChild(child);
        if (window >= 0 || !child)
            return window;
        const auto menu = openMenus().indexOf(qobject_cast<QWidget*>(child->object()));
        return menu < 0 ? -1 : QAccessibleApplication::childCount() + int(menu);
    }

private:
    static QList<QWidget*> openMenus() {
        QList<QWidget*> menus;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && window->windowType() == Qt::Popup) {
                const QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(window);
                if (menu && menu->role() == QAccessible::PopupMenu)
                    menus.append(window);
            }
        }
        return menus;
    }
};

QAccessibleInterface* ApplicationAccessibleFactory(const QString&, QObject* object) {
    if (object && object == QCoreApplication::instance())
        return new ApplicationAccessible;
    return nullptr;
}

} // namespace

void InstallAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(&TsumamiAccessibleFactory);
        QAccessible::installFactory(&SeekBarAccessibleFactory);
        QAccessible::installFactory(&TwoColumnMenuAccessibleFactory);
        QAccessible::installFactory(&MainWindowAccessibleFactory);
        QAccessible::installFactory(&AnnouncerAccessibleFactory);
        QAccessible::installFactory(&ApplicationAccessibleFactory);
        return true;
    }();
    (void)installed;
}

void Announce(QWidget* window, const QString& text) {
    if (!window || text.isEmpty())
        return;
    auto* announcer = window->findChild<Announcer*>(QString(), Qt::FindDirectChildrenOnly);
    if (!announcer)
        announcer = new Announcer(window);
    announcer->announce(text);
}

} // namespace namido
