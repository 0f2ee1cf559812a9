/*
 * Judges pictures by colour: one check compares channels within a tolerance, the other groups rows
 * with lime text into bands.
 */
#include "colours.h"

#include <cstdlib>

namespace namido::test {

bool nearColour(QRgb seen, QRgb expected) {
    return std::abs(qRed(seen) - qRed(expected)) <= 3 &&
           std::abs(qGreen(seen) - qGreen(expected)) <= 3 &&
           std::abs(qBlue(seen) - qBlue(expected)) <= 3;
}

std::vector<std::pair<int, int>> limeInkBands(const QImage& image) {
    std::vector<std::pair<int, int>> bands;
    for (int y = 0; y < image.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < image.width() && !ink; ++x) {
            const QRgb c = image.pixel(x, y);
            // Red and blue must both be below half of green, so white and grey pixels do not
            // count.
            ink = qGreen(c) > 60 && qRed(c) < qGreen(c) / 2 && qBlue(c) < qGreen(c) / 2;
        }
        if (!ink)
            continue;
        // Ink in rows 3, 4 and 7 gives {3, 4} and {7, 7}.
        if (!bands.empty() && bands.back().second == y - 1)
            bands.back().second = y;
        else
            bands.emplace_back(y, y);
    }
    return bands;
}

} // namespace namido::test
