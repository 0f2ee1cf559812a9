#pragma once

// Names in the order a file manager lists them: a run of digits counts by its
// value, so that "第2話" comes before "第10話" and "ep9" before "ep10", and
// letters count without their case. Full-width digits (and the other decimal
// digits of Unicode) are digits like ASCII ones: "第２話" sorts as "第2話".
//
// Names that are equal so ("ep01" and "ep1", "A" and "a") keep their plain
// order (by UTF-16 code units), so the order is total: two different names
// never tie, and a sort gives the same list whatever the folder's own order.

#include <QString>

namespace namido {

// Negative when `a` comes first, positive when `b` does, 0 for equal names.
int NaturalCompare(const QString& a, const QString& b);

inline bool NaturalLess(const QString& a, const QString& b) {
    return NaturalCompare(a, b) < 0;
}

} // namespace namido
