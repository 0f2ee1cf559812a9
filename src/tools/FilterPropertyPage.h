#pragma once

// The property page of one element of the running graph, captioned with its
// name: every property with its current value; those the element accepts now
// are edited in place with a widget fitting their type and applied to the
// live element at once. Properties it only takes before it starts are shown
// as text. A value the element refuses changes nothing, silently.

#include "media/engine/GraphFilters.h"

#include <QDialog>

class QFormLayout;

namespace namido {

class FilterPropertyPage : public QDialog {
    Q_OBJECT
public:
    FilterPropertyPage(media::GraphFilter filter, QWidget* owner);

    // The field showing a property, named after it; null when there is none.
    QWidget* field(const QString& property) const;

private:
    QWidget* editorFor(const media::FilterProperty& property);
    QWidget* integerEditor(const media::FilterProperty& property);
    QWidget* realEditor(const media::FilterProperty& property);
    QWidget* choiceEditor(const media::FilterProperty& property);
    QWidget* flagsEditor(const media::FilterProperty& property);
    QWidget* textEditor(const media::FilterProperty& property);
    void apply(const QString& property, const QVariant& value);

    media::GraphFilter filter_;
    QFormLayout* rows_ = nullptr;
};

} // namespace namido
