#pragma once

// The knob as assistive technologies (screen readers) see it: a slider from 0
// to 100 in steps of 1 whose value is the position. Its name is the knob's
// accessible name, its description the tooltip. Setting the value from a
// screen reader turns the knob as a key does.

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

namespace namido {

class TTsumami;

class TsumamiAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit TsumamiAccessible(TTsumami* knob);

    void* interface_cast(QAccessible::InterfaceType type) override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    TTsumami* knob() const;
};

// For QAccessible::installFactory: the interface of a knob, nothing for any other object.
QAccessibleInterface* TsumamiAccessibleFactory(const QString& className, QObject* object);

} // namespace namido
