// The seek bar's marks: the chapters' starts ticked below the groove, and
// the part repeated shaded on it.

#include "controls/SeekBar.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>
#include <utility>

namespace namido {
namespace {

constexpr int kTickHeight = 4;
constexpr int kRepeatAlpha = 110;

} // namespace

// Keeps the marks sorted by time, as chapterAt relies on. Sorting before the comparison also
// spares a repaint when the same marks, at distinct times, come in another order.
void SeekBar::setChapterMarks(QList<ChapterMark> marks) {
    std::sort(marks.begin(), marks.end(),
              [](const ChapterMark& a, const ChapterMark& b) { return a.seconds < b.seconds; });
    if (marks == chapterMarks_)
        return;
    chapterMarks_ = std::move(marks);
    update();
}

// Takes the last mark not later than the time: with starts at 60 and 120, 90 gives the first name,
// 120 the second and 30 an empty string.
QString SeekBar::chapterAt(double seconds) const {
    QString name;
    for (const ChapterMark& mark : chapterMarks_) {
        if (mark.seconds > seconds)
            break;
        name = mark.name;
    }
    return name;
}

void SeekBar::setRepeatMarks(std::optional<double> from, std::optional<double> to) {
    if (from == repeatFrom_ && to == repeatTo_)
        return;
    repeatFrom_ = from;
    repeatTo_ = to;
    update();
}

// The centre of the thumb when it stands at that time; nothing while the bar
// knows no length.
std::optional<double> SeekBar::xOfSeconds(double seconds) const {
    const double length = secondsAt(maximum());
    if (maximum() <= 0 || length <= 0)
        return std::nullopt;
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    // The thumb's centre travels the groove less one thumb width: a groove 200 wide from x 0 with
    // a thumb of 10 leaves 190, so half the length lies at 5 + 95 = 100. Times outside the medium
    // are held to its ends.
    const double span = groove.width() - handle.width();
    return groove.x() + handle.width() / 2.0 + span * std::clamp(seconds / length, 0.0, 1.0);
}

void SeekBar::paintMarks(QPainter& painter) const {
    if (chapterMarks_.isEmpty() && !repeatFrom_)
        return;
    painter.save();
    const QColor ink =
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
    if (repeatFrom_) {
        QColor shade = palette().color(QPalette::Highlight);
        shade.setAlpha(kRepeatAlpha);
        const auto from = xOfSeconds(*repeatFrom_);
        const auto to = repeatTo_ ? xOfSeconds(*repeatTo_) : std::nullopt;
        // At least one pixel wide, so that a very short part, or an end not after its start, still
        // leaves a mark.
        if (from && to)
            painter.fillRect(QRectF(*from, 0, std::max(1.0, *to - *from), height()), shade);
        else if (from)
            painter.fillRect(QRectF(*from - 1, 0, 2, height()), shade);
    }
    painter.setPen(ink);
    for (const ChapterMark& mark : chapterMarks_) {
        // The tick stands on the bottom edge: in a bar 20 high it runs from y 16 to 19.
        if (const auto x = xOfSeconds(mark.seconds))
            painter.drawLine(QPointF(*x, height() - kTickHeight), QPointF(*x, height() - 1));
    }
    painter.restore();
}

} // namespace namido
