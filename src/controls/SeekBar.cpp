#include "controls/SeekBar.h"

#include "controls/SeekBarAccessible.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyleOptionSlider>
#include <QStylePainter>

#include <utility>

namespace namido {

SeekBar::SeekBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setRange(0, 0);
    setEnabled(false);
    setTickPosition(QSlider::NoTicks);
    setFocusPolicy(Qt::StrongFocus);
    timer_.setInterval(TimerInterval);
    connect(&timer_, &QTimer::timeout, this, &SeekBar::timerTick);
    keyPause_.setSingleShot(true);
    keyPause_.setInterval(KeyPauseInterval);
    connect(&keyPause_, &QTimer::timeout, this, &SeekBar::seekKeyboardMove);
    // Moves without a button reach the bar too: they tell where the pointer rests.
    setMouseTracking(true);
    pointerRest_.setSingleShot(true);
    pointerRest_.setInterval(PointerRestInterval);
    connect(&pointerRest_, &QTimer::timeout, this, &SeekBar::pointerRested);
}

void SeekBar::setSource(Source source) {
    source_ = std::move(source);
}

void SeekBar::startTimer() {
    if (isEnabled())
        timer_.start();
}

void SeekBar::stopTimer() {
    timer_.stop();
}

bool SeekBar::isNavigationKey(int key) {
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

qint64 SeekBar::SeekTarget(qint64 stopPosition, int position, int maximum) {
    return maximum > 0 ? stopPosition * position / maximum : 0;
}

void SeekBar::timerTick() {
    qint64 durationMs = 0;
    qint64 currentMs = 0;
    if (leftButtonHeld_ || keyboardMovePending_ || !source_.readTimes ||
        !source_.readTimes(durationMs, currentMs))
        return;
    followPosition(int(durationMs / TimerInterval), int(currentMs / TimerInterval));
    emit OnTimer(currentMs, durationMs);
}

void SeekBar::followPosition(int maximum, int position) {
    const QuietValueChanges quiet(this);
    // The maximum first, so that the position is not clipped by the last one.
    setRange(0, maximum);
    setValue(position);
}

void SeekBar::seekToPosition(int position) {
    if (!isEnabled())
        return;
    setValue(position);
    seekToThumb();
}

double SeekBar::secondsAt(int position) const {
    const double step = source_.secondsPerStep ? source_.secondsPerStep() : TimerInterval / 1000.0;
    return position * step;
}

void SeekBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QSlider::mousePressEvent(event);
        return;
    }
    leftButtonHeld_ = true;
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect handle =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    // A click on the groove puts the thumb there; the seek follows on release.
    if (!handle.contains(event->position().toPoint()))
        setValue(positionAt(int(event->position().x())));
    QSlider::mousePressEvent(event);
}

int SeekBar::positionAt(int x) const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect handle =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const QRect groove =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    return QStyle::sliderValueFromPosition(
        minimum(), maximum(), x - groove.x() - handle.width() / 2, groove.width() - handle.width());
}

void SeekBar::mouseMoveEvent(QMouseEvent* event) {
    QSlider::mouseMoveEvent(event);
    // A move without a button is the bar's own: it reached no one before the
    // bar tracked the pointer.
    if (event->buttons() == Qt::NoButton)
        event->accept();
    pointerX_ = int(event->position().x());
    pointerRest_.start(); // again at every move
}

void SeekBar::leaveEvent(QEvent* event) {
    QSlider::leaveEvent(event);
    pointerRest_.stop();
    emit OnPointerLeave();
}

void SeekBar::pointerRested() {
    if (!isEnabled() || maximum() <= 0 || !source_.stopPosition)
        return;
    const int position = leftButtonHeld_ ? value() : positionAt(pointerX_);
    emit OnPointerRest(SeekTarget(source_.stopPosition(), position, maximum()), pointerX_);
}

void SeekBar::mouseReleaseEvent(QMouseEvent* event) {
    QSlider::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !leftButtonHeld_)
        return;
    leftButtonHeld_ = false;
    seekToThumb();
}

void SeekBar::seekToThumb() {
    if (source_.stopPosition && source_.seekTo)
        source_.seekTo(SeekTarget(source_.stopPosition(), value(), maximum()));
    emit OnSetPos();
}

void SeekBar::keyPressEvent(QKeyEvent* event) {
    QSlider::keyPressEvent(event);
    if (!isNavigationKey(event->key()) || !event->isAccepted())
        return;
    keyboardMovePending_ = true;
    keyPause_.start(); // again at every repeat
}

void SeekBar::keyReleaseEvent(QKeyEvent* event) {
    QSlider::keyReleaseEvent(event);
    if (isNavigationKey(event->key()) && !event->isAutoRepeat())
        seekKeyboardMove();
}

void SeekBar::seekKeyboardMove() {
    keyPause_.stop();
    if (!std::exchange(keyboardMovePending_, false))
        return;
    seekToThumb();
}

// Disabled (the medium closed), the bar forgets a move not yet sought, and
// the pointer is no longer over a place of it.
void SeekBar::changeEvent(QEvent* event) {
    QSlider::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        keyPause_.stop();
        keyboardMovePending_ = false;
        pointerRest_.stop();
        emit OnPointerLeave();
    }
}

// The platform's focus frame, shown once the keyboard has moved the focus
// (the style itself decides, from the window's state).
void SeekBar::paintEvent(QPaintEvent* event) {
    QSlider::paintEvent(event);
    QStylePainter painter(this);
    paintMarks(painter);
    if (!hasFocus())
        return;
    QStyleOptionFocusRect frame;
    frame.initFrom(this);
    frame.backgroundColor = palette().color(QPalette::Window);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, frame);
}

} // namespace namido
