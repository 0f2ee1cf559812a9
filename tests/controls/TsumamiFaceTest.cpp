/*
 * Checks the knob's geometry as plain numbers, without painting anything. It starts with the table
 * of directions and the rounding rule, goes on to the face made of body, rim, pointer and ticks
 * for a given size and position, and ends with the pixels that a single stroke covers. Exact
 * coordinates are pinned for the 30 x 31 knob, while symmetry and clamping are checked as rules.
 * Stroke ends are exclusive throughout, so an end point named here is one that stays unpainted.
 */
#include "controls/TsumamiFace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>

namespace namido {
namespace {

const QSize kKnob(30, 31);

TEST(TsumamiDirections, PointAtTheTurnOfEachPosition) {
    const auto& dir = tsumamiDirections();
    for (int p = 0; p <= 100; ++p) {
        // Position 50 points straight up and each step turns by pi / 65. The ends are therefore 50
        // steps or about 138.5 degrees to either side, which leaves a gap at the bottom. The
        // cosine is negated because y grows downwards: position 100 gives about (0.66, 0.75),
        // right and down.
        const double theta = (p - 50) * std::numbers::pi / 65;
        EXPECT_NEAR(dir.FDirX[p], std::sin(theta), 1e-6) << p;
        EXPECT_NEAR(dir.FDirY[p], -std::cos(theta), 1e-6) << p;
    }
    // Straight up: the cosine of an extended-precision pi / 2 is a few 1e-20
    // rather than 0, too little to move any pixel.
    EXPECT_LT(std::abs(dir.FDirX[50]), 1e-18f);
    EXPECT_EQ(dir.FDirY[50], -1.0f);
}

// Compared for equality, not nearness. A difference in the last bit could push a coordinate close
// to a half to another pixel on one side only, and the two halves of the dial would no longer
// mirror.
TEST(TsumamiDirections, AreExactlySymmetricAboutTheMiddle) {
    const auto& dir = tsumamiDirections();
    for (int i = 1; i <= 50; ++i) {
        EXPECT_EQ(dir.FDirY[50 - i], dir.FDirY[50 + i]) << i;
        EXPECT_EQ(dir.FDirX[50 - i], -dir.FDirX[50 + i]) << i;
    }
}

// Ordinary rounding away from zero would turn 0.5 into 1 and 2.5 into 3. The negative cases show
// the same rule below zero: -14.5 and -13.5 both become -14.
TEST(TsumamiRounding, HalvesGoToTheEvenNeighbour) {
    const std::pair<double, int> cases[] = {{0.5, 0},   {1.5, 2},     {2.5, 2},     {-0.5, 0},
                                            {-1.5, -2}, {-14.5, -14}, {-13.5, -14}, {2.4, 2},
                                            {2.6, 3},   {-2.6, -3}};
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(roundHalfEven(value), expected) << value;
}

TEST(TsumamiFace, BodyAndRimOfTheWindowsKnob) {
    const TsumamiFace face = tsumamiFace(kKnob, 50);
    // Boxes as left, top and exclusive right, bottom: (2, 2, 26, 27) and (4, 4, 24, 25).
    EXPECT_EQ(face.body, QRect(QPoint(2, 2), QPoint(25, 26)));
    for (const TsumamiArc& arc : face.rim)
        EXPECT_EQ(arc.box, QRect(QPoint(4, 4), QPoint(23, 24)));
    EXPECT_EQ(face.rim[0].ink, TsumamiInk::Light);
    // The two arcs close the ring: each starts where the other ends, so the light and the shaded
    // half meet without a gap.
    EXPECT_EQ(face.rim[0].start, QPoint(24, 6));
    EXPECT_EQ(face.rim[0].end, QPoint(6, 24));
    EXPECT_EQ(face.rim[1].ink, TsumamiInk::Shadow);
    EXPECT_EQ(face.rim[1].start, QPoint(6, 24));
    EXPECT_EQ(face.rim[1].end, QPoint(24, 6));
}

// The left-out end points of the three pointer strokes at one position. Their starts do not depend
// on the position and are written into the test.
struct PointerCase {
    int position;
    QPoint shadowEnd, lightEnd, blackEnd;
};

TEST(TsumamiFace, PointerOfTheWindowsKnob) {
    const PointerCase cases[] = {
        {50, {15, 2}, {13, 0}, {14, 1}},
        {100, {24, 27}, {22, 25}, {23, 25}},
        {0, {6, 27}, {4, 25}, {5, 25}},
    };
    for (const PointerCase& c : cases) {
        const TsumamiFace face = tsumamiFace(kKnob, c.position);
        // The order within the array is shadow, light, black. Shadow and light start one pixel
        // down right and up left of black, but their ends are rounded separately: at 100 black
        // reaches (9, 10) from its start, the other two (9, 11).
        const auto& [shadow, light, black] = face.pointer;
        EXPECT_EQ(shadow.from, QPoint(15, 16)) << c.position;
        EXPECT_EQ(shadow.to, c.shadowEnd) << c.position;
        EXPECT_EQ(shadow.ink, TsumamiInk::Shadow);
        EXPECT_EQ(light.from, QPoint(13, 14)) << c.position;
        EXPECT_EQ(light.to, c.lightEnd) << c.position;
        EXPECT_EQ(light.ink, TsumamiInk::Light);
        EXPECT_EQ(black.from, QPoint(14, 15)) << c.position;
        EXPECT_EQ(black.to, c.blackEnd) << c.position;
        EXPECT_EQ(black.ink, TsumamiInk::Black);
    }
}

TEST(TsumamiFace, TicksOfTheWindowsKnob) {
    // The ticks belong to the dial, not to the pointer, so each position must give the same three:
    // index 0 marks position 100, index 1 the middle and index 2 position 0. Each runs from its
    // inner end outwards.
    for (int position : {0, 37, 100}) {
        const TsumamiFace face = tsumamiFace(kKnob, position);
        EXPECT_EQ(face.ticks[0].from, QPoint(22, 24));
        EXPECT_EQ(face.ticks[0].to, QPoint(25, 27));
        EXPECT_EQ(face.ticks[1].from, QPoint(14, 2));
        EXPECT_EQ(face.ticks[1].to, QPoint(15, 0));
        EXPECT_EQ(face.ticks[2].from, QPoint(6, 24));
        EXPECT_EQ(face.ticks[2].to, QPoint(5, 27));
        for (const TsumamiStroke& tick : face.ticks)
            EXPECT_EQ(tick.ink, TsumamiInk::Black);
    }
}

// The pointer at 0 and at 100 are mirror images about each stroke's own start
// column; the ticks at 0 and 100 about the control's middle, the inner end
// after its one-pixel step up and left.
TEST(TsumamiFace, EndsAtZeroAndHundredAreMirrorImages) {
    // Mixes odd and even widths and heights, where the middle falls on a pixel or between two.
    for (QSize size : {kKnob, QSize(30, 30), QSize(41, 37), QSize(64, 64)}) {
        const TsumamiFace low = tsumamiFace(size, 0);
        const TsumamiFace high = tsumamiFace(size, 100);
        for (int i = 0; i < 3; ++i) {
            const QPoint lowReach = low.pointer[i].to - low.pointer[i].from;
            const QPoint highReach = high.pointer[i].to - high.pointer[i].from;
            EXPECT_EQ(low.pointer[i].from, high.pointer[i].from);
            EXPECT_EQ(lowReach, QPoint(-highReach.x(), highReach.y())) << size.width() << " " << i;
        }
        const TsumamiStroke& tickAt100 = high.ticks[0];
        const TsumamiStroke& tickAt0 = high.ticks[2];
        EXPECT_EQ(tickAt0.to.x() + tickAt100.to.x(), size.width());
        EXPECT_EQ(tickAt0.to.y(), tickAt100.to.y());
        // Adding 1 undoes the step to the left before the sum is taken. For the width of 30 the
        // inner ends 6 and 22 give 7 + 23 = 30.
        EXPECT_EQ((tickAt0.from.x() + 1) + (tickAt100.from.x() + 1), size.width());
        EXPECT_EQ(tickAt0.from.y(), tickAt100.from.y());
    }
}

TEST(TsumamiFace, PositionsBeyondTheRangeAreDrawnAsTheNearerEnd) {
    // The last case lies next to the smallest int. Subtracting 50 from it would overflow, so the
    // position has to be clamped before any arithmetic.
    const std::pair<int, int> cases[] = {{101, 100}, {150, 100}, {-1, 0}, {-2147483647, 0}};
    for (const auto& [outside, end] : cases) {
        const TsumamiFace drawn = tsumamiFace(kKnob, outside);
        const TsumamiFace atEnd = tsumamiFace(kKnob, end);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(drawn.pointer[i].to, atEnd.pointer[i].to) << outside;
    }
}

// Distance along the minor axis from pixel `at` to the ideal line.
double minorAxisError(QPoint from, QPoint to, QPoint at) {
    const QPoint d = to - from;
    if (std::abs(d.x()) >= std::abs(d.y())) {
        const double ideal = from.y() + double(d.y()) * (at.x() - from.x()) / d.x();
        return std::abs(at.y() - ideal);
    }
    const double ideal = from.x() + double(d.x()) * (at.y() - from.y()) / d.y();
    return std::abs(at.x() - ideal);
}

// The first four are strokes of the 30 x 31 knob: the black pointer at 100 and at 50, then the
// ticks at 50 and at 0. The others add a level, a diagonal, a steep and flat lines, including (0,
// 0) to (4, 2), which passes exactly halfway between pixels.
const std::pair<QPoint, QPoint> kStrokes[] = {
    {{14, 15}, {23, 25}}, {{14, 15}, {14, 1}}, {{14, 2}, {15, 0}}, {{6, 24}, {5, 27}},
    {{0, 0}, {10, 0}},    {{1, 3}, {10, 6}},   {{0, 0}, {7, 7}},   {{3, 9}, {-4, 1}},
    {{0, 0}, {4, 2}},     {{5, 5}, {-3, 6}},
};

TEST(TsumamiStrokePixels, StartIncludedEndLeftOutAndNoGaps) {
    for (const auto& [from, to] : kStrokes) {
        const QList<QPoint> pixels = strokePixels(from, to);
        const QPoint d = to - from;
        // One pixel for each step along the longer axis: (14, 15) to (23, 25) spans 9 and 10, so
        // 10 pixels. The assertion also protects the calls of front and back from an empty list.
        ASSERT_EQ(pixels.size(), std::max(std::abs(d.x()), std::abs(d.y())));
        EXPECT_EQ(pixels.front(), from);
        EXPECT_FALSE(pixels.contains(to));
        const QPoint last = pixels.back();
        EXPECT_LE(std::max(std::abs(to.x() - last.x()), std::abs(to.y() - last.y())), 1);
        for (qsizetype i = 1; i < pixels.size(); ++i) {
            const QPoint step = pixels[i] - pixels[i - 1];
            EXPECT_LE(std::max(std::abs(step.x()), std::abs(step.y())), 1);
        }
        for (QPoint at : pixels)
            EXPECT_LE(minorAxisError(from, to, at), 0.5) << at.x() << "," << at.y();
    }
    // A stroke without length has no pixels at all, since its start is also its left-out end.
    EXPECT_TRUE(strokePixels({3, 3}, {3, 3}).isEmpty());
}

TEST(TsumamiStrokePixels, MirroredStrokesAreMirrorImages) {
    auto mirror = [](QPoint p) { return QPoint(-p.x(), p.y()); };
    for (const auto& [from, to] : kStrokes) {
        QList<QPoint> mirrored;
        for (QPoint at : strokePixels(from, to))
            mirrored.append(mirror(at));
        // The lists are compared in order, so the mirrored stroke has to take the same steps too,
        // with halfway cases falling to mirrored sides.
        EXPECT_EQ(strokePixels(mirror(from), mirror(to)), mirrored);
    }
}

} // namespace
} // namespace namido
