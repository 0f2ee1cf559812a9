#include "controls/TsumamiFace.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace namido {
namespace {

// Each step turns the pointer by pi / 65.
constexpr int kStepsPerHalfTurn = 65;

TsumamiDirections computeDirections() {
    TsumamiDirections tables{};
    constexpr long double pi = std::numbers::pi_v<long double>;
    for (int i = 0; i <= kTsumamiMiddle; ++i) {
        // Computed in extended precision and stored as float; the lower half
        // copies the stored upper half so both are exact mirror images.
        const long double b = pi / 2 - i * pi / kStepsPerHalfTurn;
        tables.FDirY[kTsumamiMiddle + i] = static_cast<float>(-std::sin(b));
        tables.FDirX[kTsumamiMiddle + i] = static_cast<float>(std::cos(b));
        tables.FDirY[kTsumamiMiddle - i] = tables.FDirY[kTsumamiMiddle + i];
        tables.FDirX[kTsumamiMiddle - i] = -tables.FDirX[kTsumamiMiddle + i];
    }
    return tables;
}

QPoint pointerEnd(QPoint start, int width, int height, float dx, float dy) {
    return start +
           QPoint(roundHalfEven(width * double(dx) / 2), roundHalfEven(height * double(dy) / 2));
}

// A tick runs from inside the body's edge to the control's edge.
TsumamiStroke tick(QSize size, int q) {
    const auto& dir = tsumamiDirections();
    const double w = size.width(), h = size.height();
    const QPoint inner(roundHalfEven((w - 6) * dir.FDirX[q] / 2 + w / 2) - 1,
                       roundHalfEven((h - 6) * dir.FDirY[q] / 2 + h / 2) - 1);
    const QPoint outer(roundHalfEven(w * dir.FDirX[q] / 2 + w / 2),
                       roundHalfEven(h * dir.FDirY[q] / 2 + h / 2));
    return {inner, outer, TsumamiInk::Black};
}

// A box given by its left, top and its exclusive right, bottom.
QRect boxBetween(int left, int top, int right, int bottom) {
    return QRect(left, top, right - left, bottom - top);
}

} // namespace

const TsumamiDirections& tsumamiDirections() {
    static const TsumamiDirections tables = computeDirections();
    return tables;
}

int roundHalfEven(double value) {
    const double nearest = std::round(value);
    if (std::abs(value - std::trunc(value)) == 0.5)
        return static_cast<int>(2 * std::round(value / 2));
    return static_cast<int>(nearest);
}

TsumamiFace tsumamiFace(QSize size, int position) {
    const int w = size.width(), h = size.height();
    const int p = std::clamp(position, kTsumamiLowest, kTsumamiHighest);
    const float dx = tsumamiDirections().FDirX[p];
    const float dy = tsumamiDirections().FDirY[p];

    TsumamiFace face;
    face.body = boxBetween(2, 2, w - 4, h - 4);

    // The rays through these two points split the rim into its lit and its
    // shaded half.
    const QRect rimBox = boxBetween(4, 4, w - 6, h - 6);
    const QPoint upperRight(4 * (w / 5), h / 5);
    const QPoint lowerLeft(w / 5, 4 * (h / 5));
    face.rim = {TsumamiArc{rimBox, upperRight, lowerLeft, TsumamiInk::Light},
                TsumamiArc{rimBox, lowerLeft, upperRight, TsumamiInk::Shadow}};

    const QPoint centre(roundHalfEven(w / 2.0), roundHalfEven(h / 2.0));
    const QPoint shadowStart = centre;
    const QPoint lightStart = centre - QPoint(2, 2);
    const QPoint blackStart = centre - QPoint(1, 1);
    face.pointer = {
        TsumamiStroke{shadowStart, pointerEnd(shadowStart, w - 2, h - 2, dx, dy),
                      TsumamiInk::Shadow},
        TsumamiStroke{lightStart, pointerEnd(lightStart, w - 2, h - 2, dx, dy), TsumamiInk::Light},
        TsumamiStroke{blackStart, pointerEnd(blackStart, w - 4, h - 4, dx, dy), TsumamiInk::Black},
    };

    face.ticks = {tick(size, kTsumamiHighest), tick(size, kTsumamiMiddle),
                  tick(size, kTsumamiLowest)};
    return face;
}

QRect tsumamiFocusRing(QSize size) {
    return boxBetween(0, 0, size.width() - 2, size.height() - 2);
}

QList<QPoint> strokePixels(QPoint from, QPoint to) {
    // Bresenham's walk; it works on distances and step signs only, which is
    // what makes mirrored strokes mirror images.
    QList<QPoint> pixels;
    const int distX = std::abs(to.x() - from.x());
    const int distY = -std::abs(to.y() - from.y());
    const int stepX = to.x() < from.x() ? -1 : 1;
    const int stepY = to.y() < from.y() ? -1 : 1;
    int error = distX + distY;
    QPoint at = from;
    while (at != to) {
        pixels.append(at);
        const int twice = 2 * error;
        if (twice >= distY) {
            error += distY;
            at.rx() += stepX;
        }
        if (twice <= distX) {
            error += distX;
            at.ry() += stepY;
        }
    }
    return pixels;
}

} // namespace namido
