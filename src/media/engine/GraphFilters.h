#pragma once

// The elements of the running graph as the codec window shows them, and their
// GObject properties, read from and written to the live element. A filter
// holds its element: it stays valid (and harmless) after the graph is gone.

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

namespace namido::media {

struct FilterProperty {
    enum class Kind {
        Switch,  // value: bool
        Integer, // value: qint64 or quint64, within minimum..maximum
        Real,    // value: double, within minimum..maximum
        Choice,  // an enumeration; value: the chosen value (qint64)
        Flags,   // value: the set flags (quint64)
        Text,    // value: QString in GStreamer's text form (strings, caps, fractions)
        Other,   // shown only
    };
    struct Choice {
        qint64 value = 0;
        QString nick;
    };

    QString name;
    QString blurb;
    Kind kind = Kind::Other;
    // Writable now. Properties that may only be set before the element
    // starts (or only when it is created) are not, once it runs.
    bool editable = false;
    QVariant value;
    QString text; // the current value as text; empty when it cannot be read
    double minimum = 0;
    double maximum = 0;
    QList<Choice> choices; // Choice and Flags
};

class GraphFilter {
public:
    struct Element;
    explicit GraphFilter(std::shared_ptr<Element> element);

    // The element factory's long name.
    QString name() const;
    // Every property of the element, in the order its class declares them.
    QList<FilterProperty> properties() const;
    // Sets one property of the live element; false when the value does not
    // fit it or the element refuses. Never throws.
    bool setProperty(const QString& name, const QVariant& value) const;

private:
    std::shared_ptr<Element> element_;
};

} // namespace namido::media
