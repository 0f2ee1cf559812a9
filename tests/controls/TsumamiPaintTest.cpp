// Pixel tests of the knob as the main window shows it: 30 x 31, in a fixed
// palette so every colour is known.
#include "controls/Tsumami.h"

#include <QImage>
#include <QPalette>
#include <gtest/gtest.h>

#include <set>

namespace namido {
namespace {

// Differs from the four colours of the knob, so a pixel that was left alone can be told from a
// painted one.
const QColor kPaper(255, 0, 255); // what the knob does not paint
const QColor kBlack(0, 0, 0);
const QColor kFace(212, 208, 200);
const QColor kLight(255, 255, 255);
const QColor kShadow(128, 128, 128);

// Button, Light and Dark of the palette become the face, the highlight and the shadow. The
// returned image is addressed in device pixels, so at scale 2 the coordinates double.
QImage renderKnob(int position, qreal scale = 1) {
    QPalette palette;
    palette.setColor(QPalette::Button, kFace);
    palette.setColor(QPalette::Light, kLight);
    palette.setColor(QPalette::Dark, kShadow);
    TTsumami knob;
    knob.setPalette(palette);
    knob.resize(30, 31);
    knob.setPosition(position);
    QImage image(QSize(30, 31) * scale, QImage::Format_RGB32);
    // Lets the knob paint in its logical 30 x 31 coordinates whatever the scale; the painter maps
    // them to the larger image.
    image.setDevicePixelRatio(scale);
    image.fill(kPaper);
    // The empty flags leave out the window background that render would draw by default. Without
    // that the background would cover the paper colour and the outside of the body could not be
    // checked.
    knob.render(&image, QPoint(), QRegion(), {});
    return image;
}

struct Pixel {
    int x, y;
    QColor colour;
};

void expectPixels(const QImage& image, std::initializer_list<Pixel> pixels, const char* what) {
    for (const Pixel& p : pixels) {
        EXPECT_EQ(image.pixelColor(p.x, p.y), p.colour)
            << what << " at (" << p.x << ", " << p.y << ")";
    }
}

// Each side is checked as a pair, the last outline pixel and the first one beyond it: columns 2
// and 1, 25 and 26, rows 2 and 1, 26 and 27. The box corners stay unpainted because the body is
// round. Columns 11 and 12 are used at the top since the pointer takes 13 to 15.
TEST(TsumamiPaint, BodyFillsTheBoxFromTwoToWidthLessFour) {
    const QImage image = renderKnob(50);
    expectPixels(image,
                 {{2, 14, kBlack},
                  {1, 14, kPaper},
                  {25, 14, kBlack},
                  {26, 14, kPaper},
                  {11, 2, kBlack},
                  {11, 1, kPaper},
                  {11, 26, kBlack},
                  {11, 27, kPaper},
                  {2, 2, kPaper},
                  {25, 26, kPaper},
                  {3, 14, kFace},
                  {24, 14, kFace},
                  {12, 3, kFace},
                  {12, 25, kFace},
                  {17, 20, kFace}},
                 "body");
}

TEST(TsumamiPaint, RimIsLitUpperLeftAndShadedLowerRight) {
    const QImage image = renderKnob(50);
    expectPixels(image,
                 {// the rim's extremes lie on its box (4, 4, 24, 25)
                  {4, 14, kLight},
                  {12, 4, kLight},
                  {23, 14, kShadow},
                  {14, 24, kShadow},
                  // either side of the ray through (24, 6) ...
                  {21, 7, kLight},
                  {22, 8, kShadow},
                  // ... and of the ray through (6, 24)
                  {7, 22, kLight},
                  {8, 23, kShadow}},
                 "rim");
}

// Also fixes the order of painting: the highlight at (13, 2) lies on the outline's top row, so the
// pointer has to be drawn after the body. Its topmost pixel, (13, 1), stands out above the body.
TEST(TsumamiPaint, PointerUpAtFiftyIsEngraved) {
    const QImage image = renderKnob(50);
    for (int y = 2; y <= 15; ++y)
        EXPECT_EQ(image.pixelColor(14, y), kBlack) << "black pointer at y " << y;
    for (int y = 1; y <= 14; ++y)
        EXPECT_EQ(image.pixelColor(13, y), kLight) << "highlight at y " << y;
    for (int y = 3; y <= 16; ++y)
        EXPECT_EQ(image.pixelColor(15, y), kShadow) << "shadow at y " << y;
    // Each line stops before its last point: (14, 1), (13, 0) and (15, 2).
    expectPixels(image, {{14, 1, kPaper}, {13, 0, kPaper}, {15, 2, kBlack}}, "pointer end");
}

TEST(TsumamiPaint, TicksMarkBothEndsAndTheMiddle) {
    // Brings the pointer next to each tick in turn; the tick pixels have to stay black even there,
    // and each left-out end has to stay paper.
    for (int position : {0, 50, 100}) {
        const QImage image = renderKnob(position);
        expectPixels(image,
                     {{22, 24, kBlack},
                      {23, 25, kBlack},
                      {24, 26, kBlack},
                      {25, 27, kPaper},
                      {14, 2, kBlack},
                      {15, 1, kBlack},
                      {15, 0, kPaper},
                      {6, 24, kBlack},
                      {6, 25, kBlack},
                      {5, 26, kBlack},
                      {5, 27, kPaper}},
                     "tick");
    }
}

TEST(TsumamiPaint, PointerAtZeroMirrorsPointerAtHundred) {
    const QImage high = renderKnob(100);
    const QImage low = renderKnob(0);
    // The black line runs from (14, 15) to (23, 25) at 100, to (5, 25) at 0;
    // column 14 is its mirror axis.
    const int stepsDown[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // The line moves 9 columns over 10 rows, so the ideal offset in row i is 0.9 * i. Row 5 gives
    // 4.5, drawn as 5 on both sides, and row 6 gives 5.4, also 5, which is why that number appears
    // twice.
    const int stepsRight[] = {0, 1, 2, 3, 4, 5, 5, 6, 7, 8};
    for (int i = 0; i < 10; ++i) {
        const int y = 15 + stepsDown[i];
        EXPECT_EQ(high.pixelColor(14 + stepsRight[i], y), kBlack) << "at 100, y " << y;
        EXPECT_EQ(low.pixelColor(14 - stepsRight[i], y), kBlack) << "at 0, y " << y;
    }
    expectPixels(high, {{13, 14, kLight}, {15, 17, kLight}}, "highlight at 100");
    expectPixels(low, {{13, 14, kLight}, {11, 17, kLight}}, "highlight at 0");
}

TEST(TsumamiPaint, PositionOutsideTheRangeIsDrawnAsTheNearerEnd) {
    EXPECT_EQ(renderKnob(150), renderKnob(100));
    EXPECT_EQ(renderKnob(-20), renderKnob(0));
    // Keeps the two equalities above from passing for a knob that ignores its position altogether.
    EXPECT_NE(renderKnob(0), renderKnob(100));
}

TEST(TsumamiPaint, DoubleScaleDrawsTheSameGeometryCrisply) {
    const QImage image = renderKnob(50, 2);
    ASSERT_EQ(image.size(), QSize(60, 62));
    // These five are all the colours there may be. Antialiasing or scaling up a finished picture
    // with smoothing would bring in mixed ones.
    const std::set<QRgb> palette = {kPaper.rgb(), kBlack.rgb(), kFace.rgb(), kLight.rgb(),
                                    kShadow.rgb()};
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ASSERT_TRUE(palette.count(image.pixel(x, y))) << "blended colour at " << x << "," << y;
    }
    // Logical pixel (x, y) covers device pixels 2x, 2x + 1 across and down.
    for (int y = 4; y <= 31; ++y) {
        expectPixels(image,
                     {{26, y - 2, kLight},
                      {27, y - 2, kLight},
                      {28, y, kBlack},
                      {29, y, kBlack},
                      {30, y + 2, kShadow},
                      {31, y + 2, kShadow}},
                     "pointer");
    }
    // The outline is one logical pixel wide, so two device pixels: columns 4 and 5 on the left, 50
    // and 51 on the right, with paper directly beside them. No half-pixel shift may creep in at
    // this scale.
    expectPixels(image,
                 {{28, 2, kPaper},
                  {28, 3, kPaper}, // the black line's left-out end
                  {4, 29, kBlack},
                  {5, 29, kBlack},
                  {3, 29, kPaper},
                  {50, 29, kBlack},
                  {51, 29, kBlack},
                  {52, 29, kPaper},
                  {24, 4, kBlack},
                  {24, 3, kPaper},
                  {24, 53, kBlack},
                  {24, 54, kPaper}},
                 "outline");
}

} // namespace
} // namespace namido
