/*
 * Builds one labelled row per property when the page is constructed, with an editor chosen by the
 * property's kind or plain text. Each editor's signal carries the property name and the new value
 * to apply, which passes them to the stored filter. Editors get their starting value before their
 * signal is connected, so opening the page writes nothing to the element. Nothing flows back
 * later: a value that changes in the element while the page is open is not shown.
 */
#include "tools/FilterPropertyPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

namespace namido {

using media::FilterProperty;

namespace {

constexpr QSize kPageSize(520, 480);
constexpr int kRealDecimals = 3;
constexpr int kFlagRowsShown = 6;

// A spin box would otherwise be as wide as the longest number of its range,
// hundreds of digits for a double without limits.
template <typename Box> Box* numberBox() {
    auto* box = new Box;
    box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    box->setKeyboardTracking(false);
    return box;
}

// Both ends must fit, because QSpinBox holds an int: a range of 0 to 4294967295 fails on its
// maximum and gets the box over doubles.
bool fitsInInt(const FilterProperty& property) {
    return property.minimum >= double(std::numeric_limits<int>::min()) &&
           property.maximum <= double(std::numeric_limits<int>::max());
}

QLabel* fixedField(const FilterProperty& property) {
    auto* label = new QLabel(property.text);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    return label;
}

} // namespace

FilterPropertyPage::FilterPropertyPage(media::GraphFilter filter, QWidget* owner)
    : QDialog(owner), filter_(std::move(filter)) {
    // The parameter has been moved from by now, so the member is the one to read here and below.
    setWindowTitle(filter_.name());
    // Made without a parent: setWidget below gives it to the scroll area, and addRow gives it each
    // label and field, so the page ends up owning them all.
    auto* content = new QWidget;
    rows_ = new QFormLayout(content);
    rows_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    for (const FilterProperty& property : filter_.properties()) {
        QWidget* field = property.editable ? editorFor(property) : fixedField(property);
        // This is the key that field() searches by, so it has to be the unaltered property name.
        field->setObjectName(property.name);
        field->setToolTip(property.blurb);
        auto* label = new QLabel(property.name);
        label->setToolTip(property.blurb);
        rows_->addRow(label, field);
    }
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll);
    resize(kPageSize);
}

QWidget* FilterPropertyPage::field(const QString& property) const {
    return findChild<QWidget*>(property);
}

QWidget* FilterPropertyPage::editorFor(const FilterProperty& property) {
    switch (property.kind) {
    case FilterProperty::Kind::Switch: {
        auto* box = new QCheckBox;
        box->setChecked(property.value.toBool());
        connect(box, &QCheckBox::toggled, this,
                [this, name = property.name](bool on) { apply(name, on); });
        return box;
    }
    case FilterProperty::Kind::Integer:
        return integerEditor(property);
    case FilterProperty::Kind::Real:
        return realEditor(property);
    case FilterProperty::Kind::Choice:
        return choiceEditor(property);
    case FilterProperty::Kind::Flags:
        return flagsEditor(property);
    case FilterProperty::Kind::Text:
        return textEditor(property);
    // An editable property of this kind has no editor and falls through to the same text a fixed
    // one gets.
    case FilterProperty::Kind::Other:
        break;
    }
    return fixedField(property);
}

// Values are applied when the user settles on them (Enter, leaving the box, a
// step of the arrows), not at each key typed.
QWidget* FilterPropertyPage::integerEditor(const FilterProperty& property) {
    if (fitsInInt(property)) {
        auto* box = numberBox<QSpinBox>();
        box->setRange(int(property.minimum), int(property.maximum));
        box->setValue(int(property.value.toLongLong()));
        // The number leaves as a 64-bit integer, the type the signed case of the wider box below
        // also sends.
        connect(box, &QSpinBox::valueChanged, this,
                [this, name = property.name](int value) { apply(name, qint64(value)); });
        return box;
    }
    // 64-bit ranges: a whole-number box over doubles, exact up to 2^53.
    auto* box = numberBox<QDoubleSpinBox>();
    box->setDecimals(0);
    box->setRange(property.minimum, property.maximum);
    // Above 2^53 the nearest double is shown: 9007199254740993 appears as 9007199254740992.
    box->setValue(property.value.toDouble());
    // A double no longer tells signed from unsigned, so the type of the starting value is
    // remembered for the way back.
    const bool isUnsigned = property.value.typeId() == QMetaType::ULongLong;
    connect(box, &QDoubleSpinBox::valueChanged, this,
            [this, name = property.name, isUnsigned](double value) {
                apply(name, isUnsigned ? QVariant(quint64(value)) : QVariant(qint64(value)));
            });
    return box;
}

QWidget* FilterPropertyPage::realEditor(const FilterProperty& property) {
    auto* box = numberBox<QDoubleSpinBox>();
    // Has to come before the range and the value, which are rounded to the decimals in force:
    // 0.125 would lose its last digit under the default of two.
    box->setDecimals(kRealDecimals);
    box->setRange(property.minimum, property.maximum);
    box->setSingleStep(0.1);
    box->setValue(property.value.toDouble());
    connect(box, &QDoubleSpinBox::valueChanged, this,
            [this, name = property.name](double value) { apply(name, value); });
    return box;
}

QWidget* FilterPropertyPage::choiceEditor(const FilterProperty& property) {
    auto* box = new QComboBox;
    for (const FilterProperty::Choice& choice : property.choices) {
        box->addItem(choice.nick, choice.value);
        // The item just added is the last one, hence count() - 1. When no choice equals the value,
        // the box stays on its first item.
        if (choice.value == property.value.toLongLong())
            box->setCurrentIndex(box->count() - 1);
    }
    // This signal is sent only when the user picks an item, not when code changes the index.
    connect(box, &QComboBox::activated, this,
            [this, box, name = property.name](int index) { apply(name, box->itemData(index)); });
    return box;
}

QWidget* FilterPropertyPage::flagsEditor(const FilterProperty& property) {
    auto* list = new QListWidget;
    const quint64 set = property.value.toULongLong();
    for (const FilterProperty::Choice& choice : property.choices) {
        auto* item = new QListWidgetItem(choice.nick, list);
        item->setData(Qt::UserRole, choice.value);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        const quint64 bits = quint64(choice.value);
        // All bits of a choice must be set: with a value of 6, choices 2 and 6 are checked, but 3
        // is not, as 6 & 3 is 2. A choice of 0 would match any value, so it is left unchecked.
        item->setCheckState(bits != 0 && (set & bits) == bits ? Qt::Checked : Qt::Unchecked);
    }
    // Measured after the items are added, since the height comes from the first row. Longer lists
    // scroll.
    list->setMaximumHeight(list->sizeHintForRow(0) * kFlagRowsShown + 2 * list->frameWidth());
    connect(list, &QListWidget::itemChanged, this, [this, list, name = property.name] {
        // The whole value is rebuilt from the checked rows, whichever row changed: 2 and 4 checked
        // give 6.
        quint64 flags = 0;
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->checkState() == Qt::Checked)
                flags |= list->item(i)->data(Qt::UserRole).toULongLong();
        }
        apply(name, flags);
    });
    return list;
}

QWidget* FilterPropertyPage::textEditor(const FilterProperty& property) {
    auto* edit = new QLineEdit(property.text);
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, name = property.name] {
        // The signal also comes when the field merely loses focus, so only text the user has
        // changed is applied. Clearing the flag afterwards keeps Enter followed by leaving the
        // field from applying it twice.
        if (edit->isModified())
            apply(name, edit->text());
        edit->setModified(false);
    });
    return edit;
}

void FilterPropertyPage::apply(const QString& property, const QVariant& value) {
    filter_.setProperty(property, value);
}

} // namespace namido
