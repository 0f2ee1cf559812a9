#include "app/Accessibility.h"

#include "app/Namido1Form.h"
#include "controls/TsumamiAccessible.h"
#include "controls/TwoColumnMenuAccessible.h"

#include <QAccessibleWidget>

namespace namido {
namespace {

// The main window is a plain widget, which Qt would show as a nameless filler.
QAccessibleInterface* MainWindowAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(TNamido1Form::staticMetaObject.className()))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

void InstallAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(&TsumamiAccessibleFactory);
        QAccessible::installFactory(&TwoColumnMenuAccessibleFactory);
        QAccessible::installFactory(&MainWindowAccessibleFactory);
        return true;
    }();
    (void)installed;
}

} // namespace namido
