// The video area as a view: letter-box geometry, the idle picture, black bars,
// the messages written over the picture.
#include "media/output/VideoWindow.h"

#include <QCoreApplication>
#include <QImage>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace namido::media {
namespace {

// Checks what a VideoWindow paints by handing it single-colour frames and reading pixels back from
// a grab of the widget, without an engine or a media file. A test sizes the window first, shows a
// frame, a message or an idle picture, then compares the reported rectangles with the grabbed
// pixels. Flat colours let one sampled pixel tell picture from bar. The tests that depend on
// exposure, paint events or timers show the window and let the event loop run; the others rely on
// the grab alone.
VideoFrame solidFrame(QSize size, QColor color, QSize pixelAspect = {1, 1}) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    VideoFrame frame;
    frame.image = image;
    frame.pixelAspect = pixelAspect;
    frame.timestamp = 1234;
    return frame;
}

// Grabbing renders the widget on demand, so it works on a window that was not shown. It also runs
// paintEvent, which is why the paint-counting test does not use it. The conversion to RGB32 makes
// pixels opaque, so they compare equal to qRgb() values. Sample coordinates are widget
// coordinates, which holds at a device pixel ratio of 1.
QImage shot(QWidget& widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Sizes round to the nearest pixel and the odd pixel of a margin goes to the far side. For
// 1920x1080 in 580x391, the height is 580 * 1080 / 1920 = 326.25, so 326, and the top is (391 -
// 326) / 2 = 32. An area or a display size with a zero side gives the empty rectangle instead of a
// division by zero.
TEST(LetterBox, FitsTheDisplayAspectCentred) {
    const struct {
        QSize area;
        QSizeF display;
        QRect expected;
    } table[] = {
        {{580, 391}, {1920, 1080}, {0, 32, 580, 326}}, // wide picture: bars above and below
        {{800, 300}, {640, 480}, {200, 0, 400, 300}},  // 4:3 in a wide area: bars at the sides
        {{580, 391}, {320, 240}, {29, 0, 521, 391}},   // enlarged too
        {{100, 100}, {100, 100}, {0, 0, 100, 100}},
        {{0, 100}, {100, 100}, {}},
        {{100, 100}, {0, 0}, {}},
    };
    for (const auto& row : table)
        EXPECT_EQ(VideoWindow::letterBox(row.area, row.display), row.expected)
            << row.area.width() << "x" << row.area.height();
}

TEST(VideoWindowView, AFourByThreeFrameInAWideAreaHasBlackBarsAtTheSides) {
    VideoWindow window;
    window.resize(800, 300);
    window.showFrame(solidFrame({640, 480}, Qt::red));
    EXPECT_EQ(window.pictureRect(), QRect(200, 0, 400, 300));
    const QImage image = shot(window);
    EXPECT_EQ(image.pixel(100, 150), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(700, 150), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(400, 150), qRgb(255, 0, 0));
    // One pixel inside the picture's top-left corner at (200, 0): the frame fills its rectangle
    // right up to the edge.
    EXPECT_EQ(image.pixel(201, 1), qRgb(255, 0, 0));
    EXPECT_EQ(window.frameTimestamp(), 1234);
}

TEST(VideoWindowView, ADvdFrameWithWidePixelsIsShownSixteenByNine) {
    VideoWindow window;
    window.resize(800, 600);
    // 720x480 with a pixel aspect ratio of 32:27 is a 16:9 picture.
    window.showFrame(solidFrame({720, 480}, Qt::green, {32, 27}));
    // The pixel aspect widens the frame to 720 * 32 / 27 = 853.3 by 480, which is 16:9. At 800
    // wide that is 450 high, leaving bars of about 75 rows, so the sample at y = 40 falls in the
    // top bar.
    const QRect picture = window.pictureRect();
    EXPECT_EQ(picture.width(), 800);
    EXPECT_NEAR(picture.height(), 450, 1);
    EXPECT_NEAR(double(picture.width()) / picture.height(), 16.0 / 9.0, 0.01);
    const QImage image = shot(window);
    EXPECT_EQ(image.pixel(400, 40), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(400, 300), qRgb(0, 255, 0));
}

TEST(VideoWindowView, FollowsResizesAtOnce) {
    VideoWindow window;
    window.resize(400, 400);
    window.showFrame(solidFrame({1920, 1080}, Qt::blue));
    EXPECT_EQ(window.pictureRect(), QRect(0, 87, 400, 225));
    // No new frame is shown after this resize: the rectangle must be worked out again from the
    // frame already held. The height now limits it: 200 * 16 / 9 = 355.6, so 356 wide, starting at
    // (1000 - 356) / 2 = 322.
    window.resize(1000, 200);
    EXPECT_EQ(window.pictureRect(), QRect(322, 0, 356, 200));
    const QImage image = shot(window);
    EXPECT_EQ(image.pixel(500, 100), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(100, 100), qRgb(0, 0, 0));
}

TEST(VideoWindowView, AFrameScaledForTheAreaIsShownAsItIs) {
    // The engine scales frames to the letter-box; a pixel of rounding apart,
    // the frame is centred unscaled rather than stretched by one pixel.
    VideoWindow window;
    window.resize(580, 391);
    // A 1920x1080 picture would get 326 rows in this area, so 327 stands for a frame whose height
    // was rounded the other way.
    window.showFrame(solidFrame({580, 327}, Qt::white));
    EXPECT_EQ(window.pictureRect().size(), QSize(580, 327));
}

TEST(VideoWindowView, TheIdlePictureIsStretchedOverTheWholeAreaUntilAFrameComes) {
    VideoWindow window;
    window.resize(300, 200);
    EXPECT_EQ(shot(window).pixel(150, 100), qRgb(0, 0, 0)) << "black without an idle picture";

    // In an indexed image, fill() and setPixel() take colour table indexes: 0 is grey, 1 is white.
    QImage idle(400, 400, QImage::Format_Indexed8);
    idle.setColorTable({qRgb(128, 128, 128), qRgb(255, 255, 255)});
    idle.fill(0);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            idle.setPixel(x, y, 1); // top-left quarter white
    window.setIdlePicture(idle);
    QImage image = shot(window);
    // The square 400x400 picture becomes 300x200, so its white quarter covers 150x100. The samples
    // sit on both sides of that corner. Had the aspect ratio been kept, (0, 0) would lie in a side
    // bar.
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(149, 99), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(151, 101), qRgb(128, 128, 128));
    EXPECT_EQ(image.pixel(299, 199), qRgb(128, 128, 128));

    window.showFrame(solidFrame({300, 200}, Qt::red));
    EXPECT_EQ(shot(window).pixel(5, 5), qRgb(255, 0, 0));
    window.clearFrame();
    EXPECT_FALSE(window.hasFrame());
    EXPECT_EQ(window.frameTimestamp(), -1);
    EXPECT_EQ(shot(window).pixel(5, 5), qRgb(255, 255, 255)) << "back to the idle picture";
}

class CountingWindow : public VideoWindow {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        ++paints;
        VideoWindow::paintEvent(event);
    }
};

// The first frame of a medium may arrive while its opener has more to do
// before events flow again: it is painted at once; later ones as usual.
TEST(VideoWindowView, TheFirstFrameIsPaintedAtOnce) {
    CountingWindow window;
    window.resize(320, 240);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Drains the paints that showing the window queued; otherwise they could be counted along with
    // the frame's.
    QCoreApplication::processEvents();
    const int before = window.paints;
    window.showFrame(solidFrame({320, 240}, Qt::red));
    EXPECT_EQ(window.paints, before + 1);
    window.showFrame(solidFrame({320, 240}, Qt::blue));
    EXPECT_EQ(window.paints, before + 1) << "later frames wait for the event loop";
    // After a clear, the next frame counts as a first one again. The pending paints of the blue
    // frame and of the clear are processed before the new count is taken.
    window.clearFrame();
    QCoreApplication::processEvents();
    const int cleared = window.paints;
    window.showFrame(solidFrame({320, 240}, Qt::green));
    EXPECT_EQ(window.paints, cleared + 1);
}

TEST(VideoWindowView, KeepsShowingWhenMovedIntoAnotherTopLevelWindow) {
    QWidget first;
    auto* window = new VideoWindow(&first);
    window->resize(320, 240);
    first.show();
    window->showFrame(solidFrame({320, 240}, Qt::yellow));

    QWidget fullScreen;
    auto* layout = new QVBoxLayout(&fullScreen);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(window); // reparents
    fullScreen.resize(640, 480);
    fullScreen.show();
    EXPECT_EQ(window->parentWidget(), &fullScreen);
    const QImage image = shot(*window);
    EXPECT_EQ(image.size(), QSize(640, 480));
    EXPECT_EQ(image.pixel(320, 240), qRgb(255, 255, 0));

    // setParent() hides a widget, hence the show() below, and the size is set again because the
    // layout had enlarged it. The parent owns the window, so nothing here deletes it.
    window->setParent(&first); // and back
    window->resize(320, 240);
    window->show();
    EXPECT_EQ(shot(*window).pixel(160, 120), qRgb(255, 255, 0));
}

// QRect's bottom() and right() are inclusive, hence the <= in both loops. The area must lie within
// the image, and only exact colour matches count, so blended edge pixels of letters are left out.
int countPixels(const QImage& image, const QRect& area, QRgb colour) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixel(x, y) == colour;
    return count;
}

// The top-left band, where messages go.
QRect messageBand(const QWidget& widget) {
    return {0, 0, widget.width() / 2, widget.height() / 4};
}

// Over a mid-grey picture the message's white letters and their black
// outline both show, in the top-left band and nowhere else; the frame
// itself stays as it was.
TEST(VideoWindowMessage, IsWrittenWhiteWithAnOutlineAtTheTopLeftOverThePicture) {
    VideoWindow window;
    window.resize(580, 391);
    // The frame has the area's exact size, so there are no black bars to be mistaken for the
    // outline or to break the all-grey check below the text.
    window.showFrame(solidFrame({580, 391}, QColor(128, 128, 128)));
    window.showMessage(QStringLiteral("0:01:05 / 0:02:00"));
    EXPECT_EQ(window.message(), QStringLiteral("0:01:05 / 0:02:00"));
    const QImage image = shot(window);
    const QRect band = messageBand(window);
    EXPECT_GT(countPixels(image, band, qRgb(255, 255, 255)), 100);
    const QRect text = window.messageRect();
    EXPECT_TRUE(band.contains(text))
        << text.x() << "," << text.y() << " " << text.width() << "x" << text.height();
    int dark = 0;
    for (int y = text.top(); y <= text.bottom(); ++y)
        for (int x = text.left(); x <= text.right(); ++x)
            dark += qRed(image.pixel(x, y)) < 40;
    EXPECT_GT(dark, 100) << "an outline";
    QImage below =
        image.copy(0, text.bottom() + 1, image.width(), image.height() - text.bottom() - 1);
    EXPECT_EQ(countPixels(below, below.rect(), qRgb(128, 128, 128)),
              below.width() * below.height());
    EXPECT_EQ(countPixels(window.frame().image, window.frame().image.rect(), qRgb(128, 128, 128)),
              580 * 391)
        << "the frame holds no message";
}

// Nothing plays while the idle picture shows: a message then waits for no one.
TEST(VideoWindowMessage, IsNeverDrawnOverTheIdlePicture) {
    VideoWindow window;
    window.resize(300, 200);
    QImage idle(300, 200, QImage::Format_RGB32);
    idle.fill(QColor(128, 128, 128));
    window.setIdlePicture(idle);
    const QImage before = shot(window);
    window.showMessage(QStringLiteral("音声の遅れ +50 ms"));
    EXPECT_EQ(shot(window), before);
}

TEST(VideoWindowMessage, GoesAfterItsTimeAndWithTheFrame) {
    VideoWindow window;
    window.resize(320, 240);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.showFrame(solidFrame({320, 240}, Qt::blue));
    const QImage plain = shot(window);
    window.showMessage(QStringLiteral("first"), std::chrono::milliseconds(50));
    window.showMessage(QStringLiteral("second"), std::chrono::milliseconds(100));
    EXPECT_EQ(window.message(), QStringLiteral("second")) << "the newest replaces the one showing";
    EXPECT_NE(shot(window), plain);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.message().isEmpty(); }, 20000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shot(window) == plain; }, 20000));

    window.showMessage(QStringLiteral("third"));
    // The third message still has time left, so only the clear can have emptied it.
    window.clearFrame();
    EXPECT_TRUE(window.message().isEmpty());
    window.showFrame(solidFrame({320, 240}, Qt::blue));
    EXPECT_EQ(shot(window), plain) << "the next medium does not show the last one's message";
}

// Drawn at the area's own resolution: in a full-screen area the letters are
// larger, not the small window's scaled.
TEST(VideoWindowMessage, FollowsTheAreasHeight) {
    VideoWindow window;
    window.showFrame(solidFrame({320, 240}, Qt::blue));
    window.resize(580, 391);
    window.showMessage(QStringLiteral("0:00:05 / 0:02:00"));
    const QRect small = window.messageRect();
    // The message is not shown again: its rectangle must follow the resize. The height grows 1024
    // / 391 = 2.6 times, which leaves room above the factor of 2 for font rounding.
    window.resize(1280, 1024);
    const QRect large = window.messageRect();
    EXPECT_GT(large.height(), small.height() * 2);
    EXPECT_GT(large.width(), small.width() * 2);
    EXPECT_GT(countPixels(shot(window), large, qRgb(255, 255, 255)),
              2 * countPixels(shot(window), small, qRgb(255, 255, 255)));
}

} // namespace
} // namespace namido::media
