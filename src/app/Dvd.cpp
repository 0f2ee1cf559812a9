// DVD-Video playback and navigation: opening a volume, the navigator's events,
// the seek bar's waiting seek and the commands.

#include "app/DvdTime.h"
#include "app/KnobMaps.h"
#include "app/Namido1Form.h"
#include "controls/SeekBar.h"
#include "controls/Tsumami.h"
#include "media/engine/MediaEngine.h"
#include "media/output/VideoWindow.h"

#include <QAction>
#include <QMouseEvent>
#include <QScopeGuard>

#include <utility>

namespace namido {

using media::DvdTimecode;
using media::GraphMode;
using media::GraphState;

int DvdSeconds(const DvdTimecode& time) {
    return time.hours * 3600 + time.minutes * 60 + time.seconds;
}

DvdTimecode DvdTimecodeOf(int seconds) {
    DvdTimecode time;
    time.hours = quint8(seconds / 3600);
    time.minutes = quint8(seconds % 3600 / 60);
    time.seconds = quint8(seconds % 60);
    return time;
}

bool TNamido1Form::DvdControlAvailable() const {
    return FilterGraph1->isActive() && FilterGraph1->mode() == GraphMode::Dvd &&
           FilterGraph1->dvdAvailable();
}

void TNamido1Form::DvdPause() {
    if (DvdControlAvailable())
        FilterGraph1->dvdPause();
}

void TNamido1Form::DvdPlayForwards(double speed) {
    if (DvdControlAvailable())
        FilterGraph1->dvdPlayForwards(speed);
}

// Every failure, from a missing disc to a volume that is no DVD, ends with the
// window empty again and nothing said.
void TNamido1Form::OpenDvd(const QString& path) {
    try {
        if (FilterGraph1->isActive())
            CloseMedia();
        ApplyPriority();
        FCurrentFile = path;
        FilterGraph1->setMode(GraphMode::Dvd);
        BeginOpening();
        // The display is refreshed at the end: a menu sends no time event.
        const auto finish = qScopeGuard([this] { EndOpening(); });
        FilterGraph1->renderDvd(path);
        ResetRenderedGraph(); // the bar is enabled by the first time event of a title
        ApplyTopMost(ActionTopMost1->isChecked());
        BringToFront({});
        FilterGraph1->run();
        FOpening = false;
        if (!DvdControlAvailable()) {
            CloseMedia();
            return;
        }
        AddToHistory(path);
        SaveSettings();
        // A disc most often starts in its menu, whose buttons the arrows of
        // the video area move between: a knob that had the keyboard would
        // take them instead.
        VideoWindow->setFocus(Qt::OtherFocusReason);
        ResumeDvd();
    } catch (...) {
        CloseMedia();
    }
}

void TNamido1Form::ResumeDvdTime() {
    if (DvdControlAvailable()) {
        FilterGraph1->dvdPause();
        DvdPlayAtTime(FDvdTime);
    }
    FDvdSeekPending = false;
}

// A jump within the title, on at the rate knob's speed.
bool TNamido1Form::DvdPlayAtTime(int seconds) {
    if (!FilterGraph1->dvdPlayAtTime(FDvdTitle, DvdTimecodeOf(seconds)))
        return false;
    if (TsumamiRate1->Position() != 50)
        FilterGraph1->dvdPlayForwards(RateFromPosition(TsumamiRate1->Position()));
    return true;
}

// A waiting seek belongs to the title in which the bar was moved: a new title
// or a menu drops it, and with it the pause that froze the picture for it.
void TNamido1Form::DropDvdSeek() {
    if (!std::exchange(FDvdSeekPending, false) || !DvdControlAvailable() ||
        FilterGraph1->state() != GraphState::Paused)
        return;
    try {
        FilterGraph1->run();
    } catch (const media::EngineError&) {
        // A refused command changes nothing.
    }
}

void TNamido1Form::FilterGraph1DVDTitleChange(unsigned title) {
    FDvdTitle = title;
    DropDvdSeek();
    if (title == 0)
        ShowDvdMenuState();
    TsumamiRate1Change();
    UpdateTimeDisplay();
}

// A menu has no title time: the display and the seek bar show none rather
// than the last title's, and the menu takes the keyboard for its buttons.
void TNamido1Form::ShowDvdMenuState() {
    FDvdTime = FDvdTitleLength = 0;
    FDvdChapter = FDvdChapterCount = 0;
    MoveDvdSeekBar();
    VideoWindow->setFocus(Qt::OtherFocusReason);
}

// The bar follows the title's time without asking for a seek.
void TNamido1Form::MoveDvdSeekBar() {
    disconnect(DSTrackBar1, &QSlider::valueChanged, this, &TNamido1Form::DSTrackBar1Change);
    DSTrackBar1->followPosition(FDvdTitleLength, FDvdTime);
    DSTrackBar1->setEnabled(DSTrackBar1->maximum() >= 1);
    connect(DSTrackBar1, &QSlider::valueChanged, this, &TNamido1Form::DSTrackBar1Change);
}

void TNamido1Form::FilterGraph1DVDChapterStart(unsigned chapter) {
    FDvdChapter = chapter;
    TsumamiRate1Change();
    UpdateTimeDisplay();
}

void TNamido1Form::FilterGraph1DVDCurrentHMSFTime(const DvdTimecode& time) {
    if (FDvdSeekPending) {
        ResumeDvdTime();
        return;
    }
    FDvdTime = DvdSeconds(time);
    if (DvdControlAvailable()) {
        if (const auto length = FilterGraph1->dvdTotalTitleTime())
            FDvdTitleLength = DvdSeconds(*length);
        if (const auto chapters = FilterGraph1->dvdNumberOfChapters(FDvdTitle))
            FDvdChapterCount = *chapters;
    }
    MoveDvdSeekBar();
    UpdateTimeDisplay();
    AnnounceLandedSeek();
    ResumeDvdTitle();
}

void TNamido1Form::FilterGraph1DVDDiscEjected() {
    CloseMedia();
}

void TNamido1Form::FilterGraph1DVDDiscInserted() {
    OpenDvd(QString());
}

void TNamido1Form::FilterGraph1DVDErrorUnexpected() {
    CloseMedia();
}

void TNamido1Form::ActionDVDPlay1Execute() {
    OpenDvd(QString());
}

void TNamido1Form::ActionDVDMenu1Execute() {
    if (!DvdControlAvailable())
        return;
    DropDvdSeek();
    FilterGraph1->dvdShowRootMenu();
}

// On a file with chapters the steps go through its chapters.
void TNamido1Form::ActionDVDNext1Execute() {
    if (DvdControlAvailable())
        FilterGraph1->dvdNextChapter();
    else
        StepChapter(+1);
}

void TNamido1Form::ActionDVDPrev1Execute() {
    if (DvdControlAvailable())
        FilterGraph1->dvdPreviousChapter();
    else
        StepChapter(-1);
}

// The menu button under the pointer, in the picture's own pixels; the event
// may come from the video area or from the main window around it.
std::optional<QPointF> TNamido1Form::DvdPointerPoint(const QMouseEvent* event) const {
    if (!DvdControlAvailable())
        return std::nullopt;
    return VideoWindow->framePoint(VideoWindow->mapFromGlobal(event->globalPosition()).toPoint());
}

void TNamido1Form::DvdSelectAtPointer(const QMouseEvent* event) {
    if (const auto point = DvdPointerPoint(event))
        FilterGraph1->dvdSelectAt(*point);
}

void TNamido1Form::DvdActivateAtPointer(const QMouseEvent* event) {
    if (const auto point = DvdPointerPoint(event))
        FilterGraph1->dvdActivateAt(*point);
}

} // namespace namido
