#include "unicode/NaturalOrder.h"

#include <algorithm>

namespace namido {
namespace {

// 0 to 9 for a decimal digit of any script, -1 otherwise.
int DigitAt(const QString& text, qsizetype index) {
    const QChar c = text[index];
    return c.isDigit() ? c.digitValue() : -1;
}

// The end of the run of digits starting at `index`.
qsizetype DigitRunEnd(const QString& text, qsizetype index) {
    while (index < text.size() && DigitAt(text, index) >= 0)
        ++index;
    return index;
}

// Two runs of digits by value: leading zeros aside, the longer run is the
// larger number, and runs of one length compare digit by digit.
int CompareNumbers(const QString& a, qsizetype aBegin, qsizetype aEnd, const QString& b,
                   qsizetype bBegin, qsizetype bEnd) {
    while (aBegin < aEnd - 1 && DigitAt(a, aBegin) == 0)
        ++aBegin;
    while (bBegin < bEnd - 1 && DigitAt(b, bBegin) == 0)
        ++bBegin;
    if (aEnd - aBegin != bEnd - bBegin)
        return aEnd - aBegin < bEnd - bBegin ? -1 : 1;
    for (; aBegin < aEnd; ++aBegin, ++bBegin) {
        const int difference = DigitAt(a, aBegin) - DigitAt(b, bBegin);
        if (difference != 0)
            return difference;
    }
    return 0;
}

// A character outside a run of digits; a digit there (against a letter) as
// its ASCII digit, so that digits come before letters in every script.
char32_t KeyAt(const QString& text, qsizetype index) {
    const int digit = DigitAt(text, index);
    if (digit >= 0)
        return char32_t(U'0' + digit);
    return QChar::toCaseFolded(char32_t(text[index].unicode()));
}

} // namespace

int NaturalCompare(const QString& a, const QString& b) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (DigitAt(a, i) >= 0 && DigitAt(b, j) >= 0) {
            const qsizetype aEnd = DigitRunEnd(a, i);
            const qsizetype bEnd = DigitRunEnd(b, j);
            if (const int order = CompareNumbers(a, i, aEnd, b, j, bEnd))
                return order;
            i = aEnd;
            j = bEnd;
            continue;
        }
        const char32_t left = KeyAt(a, i++);
        const char32_t right = KeyAt(b, j++);
        if (left != right)
            return left < right ? -1 : 1;
    }
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    return std::clamp(a.compare(b), -1, 1);
}

} // namespace namido
