#pragma once

// What the fixture colours.mkv shows: 720x480 in four quadrants of 360x240,
// each one known colour, stored losslessly.

#include <QImage>
#include <QPoint>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace namido::test {

struct ColourQuadrant {
    QPoint centre;
    QRgb colour;
};

inline constexpr ColourQuadrant kColourQuadrants[] = {
    {{180, 120}, qRgb(200, 40, 10)},
    {{540, 120}, qRgb(20, 180, 60)},
    {{180, 360}, qRgb(30, 50, 220)},
    {{540, 360}, qRgb(240, 240, 240)},
};

// Each colour channel within 3 (the fixture's colours pass through a mixer).
bool nearColour(QRgb seen, QRgb expected);

// Success when pixel(x, y) gives each quadrant's colour at its centre.
template <typename Picture>
::testing::AssertionResult hasTheQuadrantColours(const Picture& picture) {
    for (const ColourQuadrant& q : kColourQuadrants) {
        const QRgb seen = picture.pixel(q.centre.x(), q.centre.y());
        if (!nearColour(seen, q.colour))
            return ::testing::AssertionFailure()
                   << "at " << q.centre.x() << "," << q.centre.y() << " seen #"
                   << QString::number(seen, 16).toStdString();
    }
    return ::testing::AssertionSuccess();
}

// The time display's lime text on black: the runs of rows [first, last] that
// hold any of its ink, top down.
std::vector<std::pair<int, int>> limeInkBands(const QImage& image);

} // namespace namido::test
