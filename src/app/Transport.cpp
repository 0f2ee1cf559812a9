// Play, pause, stop, repeat, the end of a medium, the seek bar and the time display.

#include "app/Accessibility.h"
#include "app/KnobMaps.h"
#include "app/Namido1Form.h"
#include "controls/SeekBar.h"
#include "media/engine/MediaEngine.h"
#include "unicode/wsFileOp.h"

#include <QAction>
#include <QCursor>
#include <QLabel>
#include <QToolButton>
#include <QToolTip>

#include <utility>

namespace namido {

using media::GraphMode;
using media::GraphState;

void TNamido1Form::Rewind() {
    FilterGraph1->setPositions(0, std::nullopt);
}

void TNamido1Form::Play() {
    FilterGraph1->run();
    DSTrackBar1->startTimer();
}

void TNamido1Form::Pause() {
    FilterGraph1->pause();
    DSTrackBar1->stopTimer();
}

void TNamido1Form::ActionPlay1Execute() {
    if (DvdControlAvailable()) {
        FilterGraph1->state() == GraphState::Playing ? Pause() : Play();
        return;
    }
    if (!FilterGraph1->isActive()) {
        OpenDvd(QString());
        return;
    }
    // An unknown length is no empty medium: it plays.
    if (FilterGraph1->duration() / 10000 <= 0 && !FilterGraph1->isDurationUnknown())
        return;
    FilterGraph1->state() == GraphState::Playing ? Pause() : Play();
}

void TNamido1Form::ActionStop1Execute() {
    if (!FilterGraph1->isActive())
        return;
    if (FilterGraph1->state() == GraphState::Playing) {
        // The first stop during playback only pauses, keeping the picture.
        Pause();
        return;
    }
    Rewind();
    DSTrackBar1->setValue(0);
    FilterGraph1->stop();
    DSTrackBar1->stopTimer();
}

void TNamido1Form::SpeedButtonLoop1Click() {
    ActionLoop1->trigger();
}

void TNamido1Form::ActionLoop1Execute() {
    SpeedButtonLoop1->setChecked(ActionLoop1->isChecked());
    MenuLoop1->setChecked(ActionLoop1->isChecked());
    SaveSettings();
}

void TNamido1Form::FilterGraph1GraphComplete() {
    if (!FilterGraph1->isActive())
        return;
    ForgetResumePlace();
    if (ActionLoop1->isChecked()) {
        Rewind();
        DSTrackBar1->setValue(0);
        return;
    }
    Pause();
    ActionStop1->trigger();
}

void TNamido1Form::FilterGraph1GraphPaused() {
    ApplyVolume();
}

void TNamido1Form::DSTrackBar1Timer() {
    UpdateTimeDisplay();
}

void TNamido1Form::DSTrackBar1Change() {
    if (DSTrackBar1->maximum() <= 0)
        return;
    if (DvdControlAvailable()) {
        DvdPause();
        FDvdTime = DSTrackBar1->value();
        UpdateTimeDisplay();
        FDvdSeekPending = true;
        return;
    }
    if (FilterGraph1->isActive() && FilterGraph1->state() != GraphState::Playing)
        UpdateTimeDisplay();
}

void TNamido1Form::DSTrackBar1SetPos() {
    ApplyVolume();
    AnnounceSeekWhenLanded();
}

// A screen reader hears the new time once the seek just asked for has landed
// (AnnounceLandedSeek, when the position settles): the bar itself says
// nothing while it follows the medium.
void TNamido1Form::AnnounceSeekWhenLanded() {
    FSeekToAnnounce = true;
}

void TNamido1Form::AnnounceLandedSeek() {
    if (std::exchange(FSeekToAnnounce, false))
        Announce(this, TimeDisplayText().section(QStringLiteral("\r\n"), 0, 0).trimmed());
}

// The display's lines as it shows them: the time and the length, the file's
// name (a DVD's chapter), the picture's size.
void TNamido1Form::AnnounceTimeDisplay() {
    Announce(this, TimeDisplayText().remove(QLatin1Char('\r')).trimmed());
}

QString TNamido1Form::TimeDisplayText() const {
    static const QString kLineBreak = QStringLiteral("\r\n");
    if (!FilterGraph1->isActive())
        return QString();
    if (FilterGraph1->state() == GraphState::Uninitialised)
        return QStringLiteral("????");
    QString text;
    if (FilterGraph1->mode() == GraphMode::Dvd) {
        text = FormatTime(FDvdTime) + QStringLiteral(" / ") + FormatTime(FDvdTitleLength) +
               QLatin1Char(' ') + kLineBreak + QString::number(FDvdChapter) + QLatin1Char('/') +
               QString::number(FDvdChapterCount) + kLineBreak;
    } else {
        const qint64 current = FilterGraph1->currentPosition() / 10'000'000;
        const qint64 total = FilterGraph1->duration() / 10'000 / 1000;
        text = FormatTime(current) + QStringLiteral(" / ") + FormatTime(total) + kLineBreak +
               ExtractFileNameW(FCurrentFile) + kLineBreak;
    }
    if (FOpening)
        text += QStringLiteral("接続中...");
    if (FVideoWidth > 0 && FVideoHeight > 0)
        text += QString::number(FVideoWidth) + QLatin1Char('x') + QString::number(FVideoHeight);
    return text;
}

void TNamido1Form::UpdateTimeDisplay() {
    // The label breaks lines at LF; the text keeps the display's CR LF form.
    const QString text = TimeDisplayText().remove(QLatin1Char('\r'));
    DigiLabel1->setText(text);
    // A hint showing on the display follows the medium.
    if (QToolTip::isVisible() && DigiLabel1->underMouse())
        ShowDisplayHint(QCursor::pos());
    // A screen reader reads the display's text as its name and its hint as its
    // description; the seek bar tells its time itself.
    SetAccessibleDescription(DigiLabel1, AppShowHint().remove(QLatin1Char('\r')));
}

// Only a change is sent: the display is refreshed twice a second.
void TNamido1Form::SetAccessibleDescription(QWidget* control, const QString& description) {
    if (control->accessibleDescription() != description)
        control->setAccessibleDescription(description);
}

} // namespace namido
