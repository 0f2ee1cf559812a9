/*
 * Moves a slider along with playback and turns a left-button release into one seek. Ticks read the
 * times through source_ and reset range and value; a press sets leftButtonHeld_, which holds ticks
 * off until the release has scaled the value into a target. The bar starts disabled, and
 * startTimer does nothing until it is enabled.
 */
#include "app/SeekBar.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>

namespace namido {

SeekBar::SeekBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setRange(0, 0);
    setEnabled(false);
    setTickPosition(QSlider::NoTicks);
    setFocusPolicy(Qt::StrongFocus);
    timer_.setInterval(TimerInterval);
    connect(&timer_, &QTimer::timeout, this, &SeekBar::timerTick);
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

qint64 SeekBar::SeekTarget(qint64 stopPosition, int position, int maximum) {
    // Multiplied before dividing to keep precision: stop 600,000,000, position 30 of 120 gives
    // 150,000,000. An empty range gives 0.
    return maximum > 0 ? stopPosition * position / maximum : 0;
}

void SeekBar::timerTick() {
    qint64 durationMs = 0;
    qint64 currentMs = 0;
    if (leftButtonHeld_ || !source_.readTimes || !source_.readTimes(durationMs, currentMs))
        return;
    setMinimum(0);
    setMaximum(int(durationMs / TimerInterval));
    setValue(int(currentMs / TimerInterval));
    emit OnTimer(currentMs, durationMs);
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
    if (!handle.contains(event->position().toPoint())) {
        // A click on the groove puts the thumb there; the seek follows on release.
        const QRect groove =
            style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
        // Half the handle is taken off so that the thumb's centre lands under the pointer.
        const int x = int(event->position().x()) - groove.x() - handle.width() / 2;
        setValue(QStyle::sliderValueFromPosition(minimum(), maximum(), x,
                                                 groove.width() - handle.width()));
    }
    // Runs after setValue: QSlider then finds the thumb under the pointer and starts a drag, not a
    // page step.
    QSlider::mousePressEvent(event);
}

void SeekBar::mouseReleaseEvent(QMouseEvent* event) {
    QSlider::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !leftButtonHeld_)
        return;
    leftButtonHeld_ = false;
    if (source_.stopPosition && source_.seekTo)
        source_.seekTo(SeekTarget(source_.stopPosition(), value(), maximum()));
    emit OnSetPos();
}

} // namespace namido
