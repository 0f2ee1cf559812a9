/*
 * Compares two colours channel by channel, bounds included: 43 matches 40, 44 doesn't. Alpha is
 * ignored.
 */
#include "colours.h"

#include <cstdlib>

namespace namido::test {

bool nearColour(QRgb seen, QRgb expected) {
    return std::abs(qRed(seen) - qRed(expected)) <= 3 &&
           std::abs(qGreen(seen) - qGreen(expected)) <= 3 &&
           std::abs(qBlue(seen) - qBlue(expected)) <= 3;
}

} // namespace namido::test
