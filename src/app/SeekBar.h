#pragma once

#include <QSlider>
#include <QTimer>

#include <functional>

namespace namido {

// The seek bar. It knows nothing of the engine: the owner tells it how to read
// the times and how to seek. While its timer runs it follows the position in
// steps of TimerInterval milliseconds; the user's choice is sought only when
// the left button is released on it.
class SeekBar : public QSlider {
    Q_OBJECT
public:
    struct Source {
        // Duration and current position in milliseconds; false when unavailable.
        std::function<bool(qint64& durationMs, qint64& currentMs)> readTimes;
        std::function<qint64()> stopPosition; // 100-ns units
        std::function<void(qint64)> seekTo;   // absolute, 100-ns units
    };

    static constexpr int TimerInterval = 500;

    explicit SeekBar(QWidget* parent = nullptr);
    void setSource(Source source);

    // The timer runs from a play request made while the bar is enabled until
    // the next pause or stop request.
    void startTimer();
    void stopTimer();
    bool timerRunning() const { return timer_.isActive(); }

    // The seek target of a release: stop position × position div maximum.
    static qint64 SeekTarget(qint64 stopPosition, int position, int maximum);

signals:
    void OnTimer(qint64 currentMs, qint64 durationMs);
    void OnSetPos();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void timerTick();

    QTimer timer_;
    Source source_;
    bool leftButtonHeld_ = false;
};

} // namespace namido
