/*
 * Finds the bar's left edge from the brightness of each column and turns it into seconds.
 */
#include "bar_picture.h"

namespace namido::test {

double barSeconds(const QImage& picture) {
    double width = 0;
    double moment = 0;
    for (int x = 0; x < picture.width(); ++x) {
        double column = 0;
        for (int y = 0; y < picture.height(); ++y)
            column += qGray(picture.pixel(x, y)) / 255.0;
        column /= picture.height();
        width += column;
        moment += (x + 0.5) * column;
    }
    if (width < 1)
        return -1;
    // In a picture 640 wide, a bar over columns 100 to 115 has its middle at 108 and width 16:
    // left edge 100, frame 50, 2 seconds.
    const double left = moment / width - width / 2;
    return left * 320.0 / picture.width() / 25.0;
}

} // namespace namido::test
