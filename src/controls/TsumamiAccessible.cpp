/*
 * Lets assistive technologies read and turn a knob as a slider: the factory wraps the knob, and
 * each value query or change then goes straight to it, with no copy kept here.
 */
#include "controls/TsumamiAccessible.h"

#include "controls/Tsumami.h"
#include "controls/TsumamiFace.h"

namespace namido {

TsumamiAccessible::TsumamiAccessible(TTsumami* knob)
    : QAccessibleWidget(knob, QAccessible::Slider) {}

TTsumami* TsumamiAccessible::knob() const {
    return static_cast<TTsumami*>(widget());
}

void* TsumamiAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The cast selects the second base's subobject; a plain `this` would lose that pointer
    // adjustment in the void* return.
    if (type == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QVariant TsumamiAccessible::currentValue() const {
    return knob()->Position();
}

void TsumamiAccessible::setCurrentValue(const QVariant& value) {
    // Clamped there, so 130 ends at 100; a value that is no number converts to 0.
    knob()->turnToPosition(value.toInt());
}

QVariant TsumamiAccessible::maximumValue() const {
    return kTsumamiHighest;
}

QVariant TsumamiAccessible::minimumValue() const {
    return kTsumamiLowest;
}

QVariant TsumamiAccessible::minimumStepSize() const {
    return 1;
}

QAccessibleInterface* TsumamiAccessibleFactory(const QString& className, QObject* object) {
    // The name match is what makes the static_cast below valid; className() includes the
    // namespace.
    if (className == QLatin1String(TTsumami::staticMetaObject.className()))
        return new TsumamiAccessible(static_cast<TTsumami*>(object));
    return nullptr;
}

} // namespace namido
