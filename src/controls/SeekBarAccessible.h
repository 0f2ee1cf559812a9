#pragma once

// The seek bar as assistive technologies (screen readers) see it: a slider
// whose value is the thumb's time in seconds, from 0 to the medium's length,
// in steps of what one step of the bar stands for. Its description, and its
// value as text, read the time as the time display writes it ("0:04:33 /
// 0:10:00"; the description adds the name of the chapter it is in), worked
// out when asked, so that no change is sent while a medium plays. Setting the
// value from a screen reader seeks there.

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

namespace namido {

class SeekBar;

class SeekBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit SeekBarAccessible(SeekBar* bar);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text type) const override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    SeekBar* bar() const;
};

// For QAccessible::installFactory: the interface of a seek bar.
QAccessibleInterface* SeekBarAccessibleFactory(const QString& className, QObject* object);

// While one lives, the value changes of `source` do not reach screen readers;
// every other notice does. A control that follows playback would otherwise be
// read out at each refresh, twice a second.
class QuietValueChanges {
public:
    explicit QuietValueChanges(QObject* source);
    ~QuietValueChanges();
    QuietValueChanges(const QuietValueChanges&) = delete;
    QuietValueChanges& operator=(const QuietValueChanges&) = delete;

private:
    QObject* m_outerSource;
    QAccessible::UpdateHandler m_outerHandler;
};

} // namespace namido
