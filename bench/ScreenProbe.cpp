#include "ScreenProbe.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

namespace bench {

namespace {

// Every fourth pixel of every fourth row: a bar of the smallest clip shown in
// the video area still covers hundreds of samples.
constexpr int kStep = 4;
constexpr int kSamplesPerColour = 150;

// The bars lie under a veil of noise of a quarter strength, so a channel of a
// bar is at most about 64 away from its clean value.
bool high(int channel) {
    return channel > 120;
}
bool low(int channel) {
    return channel < 90;
}

} // namespace

bool showsClipColours(const QImage& screen) {
    const QImage image = screen.format() == QImage::Format_RGB32
                             ? screen
                             : screen.convertToFormat(QImage::Format_RGB32);
    int yellow = 0;
    int cyan = 0;
    int magenta = 0;
    for (int y = 0; y < image.height(); y += kStep) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); x += kStep) {
            const int r = qRed(line[x]);
            const int g = qGreen(line[x]);
            const int b = qBlue(line[x]);
            yellow += high(r) && high(g) && low(b);
            cyan += low(r) && high(g) && high(b);
            magenta += high(r) && low(g) && high(b);
        }
    }
    return yellow >= kSamplesPerColour && cyan >= kSamplesPerColour && magenta >= kSamplesPerColour;
}

QImage grabScreen() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->grabWindow(0).toImage() : QImage();
}

} // namespace bench
