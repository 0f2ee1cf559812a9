// The compiled-in pictures: the button pictures must load through QIcon (the
// way the main window shows them) and stay sharp at scale 1 and 2; the idle
// noise must have the size and grey levels the mosaic is built from.
#include <QIcon>
#include <QImage>
#include <QString>
#include <gtest/gtest.h>

#include <map>

namespace namido {
namespace {

class ButtonPicture : public ::testing::TestWithParam<const char*> {
protected:
    // A scale of 2 asks for the same 16x16 logical size in 32x32 device pixels. Format_ARGB32
    // keeps alpha unpremultiplied in 32 bits, so the test can read it per pixel.
    static QImage render(const QString& path, qreal scale) {
        const QIcon icon(path);
        return icon.pixmap(QSize(16, 16), scale).toImage().convertToFormat(QImage::Format_ARGB32);
    }
};

TEST_P(ButtonPicture, RendersSharpOnATransparentGroundAtScaleOneAndTwo) {
    const QString path = QStringLiteral(":/%1.svg").arg(QLatin1String(GetParam()));
    for (const int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        const QImage image = render(path, scale);
        const int side = 16 * scale;
        // Fatal on a mismatch, because the loops below index pixels up to side - 1 and would run
        // outside a smaller image.
        ASSERT_EQ(image.size(), QSize(side, side))
            << "no SVG icon engine, or the picture is missing";

        for (const QPoint corner :
             {QPoint(0, 0), QPoint(side - 1, 0), QPoint(0, side - 1), QPoint(side - 1, side - 1)})
            EXPECT_EQ(qAlpha(image.pixel(corner)), 0) << corner.x() << "," << corner.y();

        int opaque = 0;
        int blurred = 0;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const int alpha = qAlpha(image.pixel(x, y));
                opaque += alpha == 255;
                blurred += alpha != 0 && alpha != 255;
            }
        }
        // Shapes on whole pixels leave no half-covered pixel at either scale.
        EXPECT_EQ(blurred, 0);
        // An empty picture would pass the corner and blur checks, so some solid area is required
        // too. It grows with the square of the scale: 24 pixels at 1, 96 at 2.
        EXPECT_GE(opaque, 24 * scale * scale);
    }
}

INSTANTIATE_TEST_SUITE_P(MainWindow, ButtonPicture,
                         ::testing::Values("play", "stop", "loop", "snap", "open", "parent",
                                           "fullscreen", "topmost", "reset"),
                         [](const auto& info) { return std::string(info.param); });

TEST(IdleNoise, IsA200By200PictureOfFourGreyLevelsInTheirShares) {
    const QImage source(QStringLiteral(":/zap1.png"));
    ASSERT_FALSE(source.isNull());
    EXPECT_EQ(source.size(), QSize(200, 200));
    // Checked before the conversion below, which makes every pixel 32 bits deep.
    EXPECT_EQ(source.depth(), 8);

    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    std::map<int, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            ASSERT_TRUE(qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel))
                << "not grey at " << x << "," << y;
            // With the three channels equal, red alone stands for the grey level.
            ++counts[qRed(pixel)];
        }
    }

    const std::map<int, double> expectedPercent{{0, 18}, {128, 33}, {192, 34}, {255, 15}};
    // Equal sizes plus the contains() check for each expected level rule out any extra level. That
    // check also comes before counts[level], which would insert a missing key with zero.
    ASSERT_EQ(counts.size(), expectedPercent.size());
    const double total = 200.0 * 200.0;
    for (const auto& [level, percent] : expectedPercent) {
        SCOPED_TRACE(level);
        ASSERT_TRUE(counts.contains(level));
        // The tolerance is in percentage points: black may cover 15 to 21 percent, or 6000 to 8400
        // of the 40000 pixels.
        EXPECT_NEAR(100.0 * counts[level] / total, percent, 3.0);
    }
}

} // namespace
} // namespace namido
