#pragma once

// Where the knob's face falls for a given size and position: the body, the
// two halves of the rim, the engraved pointer and the tick marks. Everything is
// in pixel indices; strokes and ellipses follow the classic raster rules the
// knob was designed against (a stroke leaves out its last point, a box's right
// and bottom edges lie outside it).

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <array>

namespace namido {

inline constexpr int kTsumamiLowest = 0;
inline constexpr int kTsumamiHighest = 100;
inline constexpr int kTsumamiMiddle = 50;

// The pointer direction of each position. Position p points (p - 50) * pi / 65
// clockwise from straight up: FDirX[p] = sin, FDirY[p] = -cos (screen y grows
// downwards). Both tables are exactly symmetric about 50, so the pointer at
// 50 - i is the mirror image of the pointer at 50 + i.
struct TsumamiDirections {
    std::array<float, kTsumamiHighest + 1> FDirY;
    std::array<float, kTsumamiHighest + 1> FDirX;
};
// Filled once, on first use; every knob shares them.
const TsumamiDirections& tsumamiDirections();

enum class TsumamiInk { Black, Light, Shadow };

// A one-pixel stroke from `from` up to but not including `to`.
struct TsumamiStroke {
    QPoint from;
    QPoint to;
    TsumamiInk ink;
};

// A one-pixel arc on the ellipse whose outermost pixels fill `box`, running
// counter-clockwise from where the ray from the centre through `start` meets
// the ellipse to where the ray through `end` meets it.
struct TsumamiArc {
    QRect box;
    QPoint start;
    QPoint end;
    TsumamiInk ink;
};

struct TsumamiFace {
    QRect body;                           // black outline, filled with the button face
    std::array<TsumamiArc, 2> rim;        // light upper-left half, then dark lower-right half
    std::array<TsumamiStroke, 3> pointer; // shadow, highlight, then black between them
    std::array<TsumamiStroke, 3> ticks;   // black, at 100, 50 and 0
};

// The face of a knob of `size` at `position`, in drawing order. A position
// outside 0..100 is drawn as the nearer end.
TsumamiFace tsumamiFace(QSize size, int position);

// The box of the focus ring: two pixels clear of the body all round.
QRect tsumamiFocusRing(QSize size);

// Nearest integer, halves to the even neighbour.
int roundHalfEven(double value);

// The pixels of a one-pixel stroke: each the nearest to the ideal line along
// the stroke's minor axis, `from` included, `to` left out (nothing when they
// are equal). The choice at an exact tie depends only on the direction of
// travel, so the stroke between mirrored points is the mirrored stroke.
QList<QPoint> strokePixels(QPoint from, QPoint to);

} // namespace namido
