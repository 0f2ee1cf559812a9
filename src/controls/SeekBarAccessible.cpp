/*
 * Presents the seek bar to assistive technologies as a slider measured in seconds, and can hold
 * back one object's value-change notices. The accessible object keeps no state of its own: queries
 * convert the bar's present position through secondsAt, and a value set from outside is turned
 * back into a position and sought. The quieting half swaps Qt's global update handler for the life
 * of a scope object and shares two file-wide variables, so nested scopes must end in reverse
 * order.
 */
#include "controls/SeekBarAccessible.h"

#include "controls/SeekBar.h"

#include <QtMath>

#include <utility>

namespace namido {
namespace {

QString ClockText(double seconds) {
    const auto whole = qint64(seconds);
    return QString::asprintf("%lld:%02lld:%02lld", whole / 3600, whole % 3600 / 60, whole % 60);
}

// The handler that Qt's own delivery goes through while a QuietValueChanges
// lives, and what it hands every other notice on to.
QObject* g_quietSource = nullptr;
QAccessible::UpdateHandler g_handOn = nullptr;

void DropQuietValueChanges(QAccessibleEvent* event) {
    if (event->type() == QAccessible::ValueChanged && event->object() == g_quietSource)
        return;
    // Delivered as without this handler, which comes back afterwards.
    QAccessible::installUpdateHandler(g_handOn);
    // updateAccessibility calls whichever handler is installed: with this one still in place it
    // would call itself without end.
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&DropQuietValueChanges);
}

} // namespace

SeekBarAccessible::SeekBarAccessible(SeekBar* bar) : QAccessibleWidget(bar, QAccessible::Slider) {}

SeekBar* SeekBarAccessible::bar() const {
    return static_cast<SeekBar*>(widget());
}

void* SeekBarAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The cast picks the second base's subobject, which lies at another address than the first;
    // through void* the caller could not correct that.
    if (type == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

// Without a medium the bar has no time to tell.
QString SeekBarAccessible::text(QAccessible::Text type) const {
    const bool hasTime = bar()->isEnabled() && bar()->maximum() > 0;
    switch (type) {
    case QAccessible::Description: {
        if (!hasTime)
            return QAccessibleWidget::text(type);
        const double seconds = bar()->secondsAt(bar()->value());
        const QString chapter = bar()->chapterAt(seconds);
        return ClockText(seconds) + QStringLiteral(" / ") +
               ClockText(bar()->secondsAt(bar()->maximum())) +
               (chapter.isEmpty() ? QString() : QStringLiteral(" ") + chapter);
    }
    case QAccessible::Value:
        return hasTime ? ClockText(bar()->secondsAt(bar()->value())) : QString();
    default:
        return QAccessibleWidget::text(type);
    }
}

QVariant SeekBarAccessible::currentValue() const {
    return bar()->secondsAt(bar()->value());
}

// Divides by the step to get a position: with steps of 0.5 s, 12.3 s gives 24.6, rounded to 25.
// The guard keeps a step of zero from dividing, and nothing is sought then.
void SeekBarAccessible::setCurrentValue(const QVariant& value) {
    const double step = minimumStepSize().toDouble();
    if (step > 0)
        bar()->seekToPosition(qRound(value.toDouble() / step));
}

QVariant SeekBarAccessible::maximumValue() const {
    return bar()->secondsAt(bar()->maximum());
}

QVariant SeekBarAccessible::minimumValue() const {
    return bar()->secondsAt(bar()->minimum());
}

QVariant SeekBarAccessible::minimumStepSize() const {
    return bar()->secondsAt(1) - bar()->secondsAt(0);
}

QAccessibleInterface* SeekBarAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(SeekBar::staticMetaObject.className()))
        return new SeekBarAccessible(static_cast<SeekBar*>(object));
    return nullptr;
}

QuietValueChanges::QuietValueChanges(QObject* source)
    : m_outerSource(std::exchange(g_quietSource, source)),
      m_outerHandler(QAccessible::installUpdateHandler(&DropQuietValueChanges)) {
    // In a nested scope the outer handler is this same function; storing it would make it hand
    // notices on to itself.
    if (m_outerHandler != &DropQuietValueChanges)
        g_handOn = m_outerHandler;
}

QuietValueChanges::~QuietValueChanges() {
    g_quietSource = m_outerSource;
    QAccessible::installUpdateHandler(m_outerHandler);
}

} // namespace namido
