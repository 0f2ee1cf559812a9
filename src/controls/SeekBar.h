#pragma once

#include <QList>
#include <QSlider>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

class QPainter;

namespace namido {

// The seek bar. It knows nothing of the engine: the owner tells it how to read
// the times and how to seek. While its timer runs it follows the position in
// steps of TimerInterval milliseconds; the user's choice is sought only when
// the left button is released on it.
//
// With the keyboard focus, the arrows, Page Up, Page Down, Home and End move
// the thumb as on any slider, and the place it shows is sought as at a
// release of the button: when the key is released, or once a held key's
// auto-repeat has paused for KeyPauseInterval, so that a held key does not
// send the engine a seek at every repeat. Until then the timer leaves the
// thumb where the keys put it.
//
// A pointer that rests on the bar for PointerRestInterval is told with the
// place a click there would seek to (while the thumb is dragged, the place
// the thumb shows), and its leaving the bar is told too: the window shows a
// preview picture of that place meanwhile.
class SeekBar : public QSlider {
    Q_OBJECT
public:
    struct Source {
        // Duration and current position in milliseconds; false when unavailable.
        std::function<bool(qint64& durationMs, qint64& currentMs)> readTimes;
        std::function<qint64()> stopPosition; // 100-ns units
        std::function<void(qint64)> seekTo;   // absolute, 100-ns units
        // The seconds one step of the bar stands for: a file's bar moves in
        // steps of TimerInterval, a DVD title's in seconds. TimerInterval
        // when unset.
        std::function<double()> secondsPerStep;
    };

    static constexpr int TimerInterval = 500;
    static constexpr int KeyPauseInterval = 300;
    static constexpr int PointerRestInterval = 80;

    explicit SeekBar(QWidget* parent = nullptr);
    void setSource(Source source);

    // The timer runs from a play request made while the bar is enabled until
    // the next pause or stop request.
    void startTimer();
    void stopTimer();
    bool timerRunning() const { return timer_.isActive(); }

    // Puts the thumb where the medium plays, as the timer does. Screen readers
    // are not told: they hear the bar when the user moves it or a seek lands,
    // not at every refresh while a medium plays.
    void followPosition(int maximum, int position);
    // Moves the thumb and seeks there, as a key does when it is let go.
    void seekToPosition(int position);
    // The time a place on the bar stands for.
    double secondsAt(int position) const;

    // The seek target of a release: stop position × position div maximum.
    static qint64 SeekTarget(qint64 stopPosition, int position, int maximum);
    // The keys that move the focused bar's thumb, with any modifiers: the
    // arrows, Page Up, Page Down, Home and End.
    static bool isNavigationKey(int key);

    // The starts of a medium's chapters, in seconds, ticked below the groove,
    // with their names: a screen reader hears the name of the chapter the
    // thumb is in.
    struct ChapterMark {
        double seconds = 0;
        QString name;
        bool operator==(const ChapterMark&) const = default;
    };
    void setChapterMarks(QList<ChapterMark> marks);
    const QList<ChapterMark>& chapterMarks() const { return chapterMarks_; }
    // The name of the chapter `seconds` lies in; empty before the first.
    QString chapterAt(double seconds) const;
    // The part played over and over, in seconds, shaded on the groove; its
    // start alone is a line while the end is still to come.
    void setRepeatMarks(std::optional<double> from, std::optional<double> to);
    std::optional<double> repeatFrom() const { return repeatFrom_; }
    std::optional<double> repeatTo() const { return repeatTo_; }

signals:
    void OnTimer(qint64 currentMs, qint64 durationMs);
    void OnSetPos();
    // The pointer rests at x (the bar's own coordinates) over the place that
    // stands for `target` (100-ns units, as seekTo takes it).
    void OnPointerRest(qint64 target, int x);
    void OnPointerLeave();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void timerTick();
    // SeekBarMarks.cpp: where a time lies along the groove, and the marks.
    std::optional<double> xOfSeconds(double seconds) const;
    void paintMarks(QPainter& painter) const;
    // Seeks to the place the thumb shows, then raises OnSetPos.
    void seekToThumb();
    void seekKeyboardMove();
    // The place under a point of the bar, as a click there puts the thumb.
    int positionAt(int x) const;
    void pointerRested();

    QTimer timer_;
    QTimer keyPause_; // a held key's repeats have paused
    QTimer pointerRest_;
    int pointerX_ = 0;
    Source source_;
    bool leftButtonHeld_ = false;
    bool keyboardMovePending_ = false; // the keys moved the thumb; no seek yet
    QList<ChapterMark> chapterMarks_;
    std::optional<double> repeatFrom_;
    std::optional<double> repeatTo_;
};

} // namespace namido
