// The keys of the video area and the control panel (KeyTable.h): play and
// pause, seeks by a few seconds, frame steps, the sound's and the subtitles'
// delays, the time said to a screen reader, and what the picture says of them
// (VideoWindow::showMessage; ShowOnPicture where a screen reader is to hear
// it too: a seek's new time is told once it has landed, AnnounceLandedSeek).
// The sound delay is remembered for the output it was set on, the subtitle
// delay for the file, in the program's state file.

#include "app/Accessibility.h"
#include "app/KeyTable.h"
#include "app/KnobMaps.h"
#include "app/Namido1Form.h"
#include "controls/SeekBar.h"
#include "controls/Tsumami.h"
#include "media/engine/MediaEngine.h"
#include "media/output/VideoWindow.h"

#include <QAction>

#include <algorithm>
#include <array>
#include <utility>

namespace namido {

using media::GraphMode;
using media::GraphState;

namespace {

constexpr qint64 kUnitsPerSecond = 10'000'000;
constexpr qint64 kUnitsPerMs = 10'000;

} // namespace

void TNamido1Form::RunPanelKey(const KeyBinding& key) {
    const std::array knobs = {TsumamiVol1,    TsumamiRate1, TsumamiContrast1,
                              TsumamiBright1, TsumamiHue1,  TsumamiSaturation1};
    switch (key.command) {
    case KeyCommand::Shortcut:
        break; // the commands' own, through their actions
    case KeyCommand::KnobUp:
        knobs[std::size_t(key.amount)]->turnBy(+1);
        break;
    case KeyCommand::KnobDown:
        knobs[std::size_t(key.amount)]->turnBy(-1);
        break;
    case KeyCommand::PlayPause:
        ActionPlay1->trigger();
        break;
    case KeyCommand::SeekBy:
        KeySeekBy(key);
        break;
    case KeyCommand::SeekToStart:
        KeySeekToStart(key);
        break;
    case KeyCommand::FrameStep:
        KeyFrameStep(key);
        break;
    case KeyCommand::SoundDelay:
        KeySoundDelay(key);
        break;
    case KeyCommand::SubtitleDelay:
        KeySubtitleDelay(key);
        break;
    case KeyCommand::SayTime:
        AnnounceTimeDisplay();
        break;
    case KeyCommand::FolderFile:
        (key.amount > 0 ? ActionNextFile1 : ActionPrevFile1)->trigger();
        break;
    case KeyCommand::RepeatPart:
        AbRepeatKey();
        break;
    case KeyCommand::AudioStream:
        StepAudioStream();
        break;
    case KeyCommand::SubtitleStream:
        StepSubtitleChoice();
        break;
    }
}

// The new time and the length, at once; the thumb, the display and a screen
// reader follow once the seek has landed.
void TNamido1Form::ShowSeekMessage(const KeyBinding& key, qint64 position) {
    VideoWindow->showMessage(KeyMessage(key, FormatTime(position / kUnitsPerSecond),
                                        FormatTime(FilterGraph1->duration() / kUnitsPerSecond)));
}

void TNamido1Form::KeySeekBy(const KeyBinding& key) {
    if (DvdControlAvailable()) {
        KeyDvdSeekTo(key, FDvdTime + key.amount / 1000);
        return;
    }
    if (!FilterGraph1->isActive())
        return;
    if (const std::optional<qint64> target = FilterGraph1->seekBy(key.amount * kUnitsPerMs)) {
        FKeySeekPending = true;
        FFrameStepShown = nullptr;
        AnnounceSeekWhenLanded();
        ShowSeekMessage(key, *target);
    }
}

void TNamido1Form::KeySeekToStart(const KeyBinding& key) {
    if (DvdControlAvailable()) {
        KeyDvdSeekTo(key, 0);
        return;
    }
    if (!FilterGraph1->isActive() || FilterGraph1->duration() <= 0)
        return;
    Rewind();
    FKeySeekPending = true;
    FFrameStepShown = nullptr;
    AnnounceSeekWhenLanded();
    ShowSeekMessage(key, 0);
}

// In a title the navigator jumps and plays on, as after a move of the seek
// bar; in a menu the keys are the menu's (DvdKeys.cpp) and nothing seeks.
void TNamido1Form::KeyDvdSeekTo(const KeyBinding& key, int seconds) {
    if (FDvdTitle == 0 || FDvdTitleLength <= 0)
        return;
    FDvdTime = std::clamp(seconds, 0, FDvdTitleLength);
    // A key pressed again at once finds the navigator still between places,
    // taking no jump: the place then waits for the title's next time, as a
    // move of the seek bar does.
    if (DvdControlAvailable()) {
        FilterGraph1->dvdPause();
        FDvdSeekPending = !DvdPlayAtTime(FDvdTime);
    }
    AnnounceSeekWhenLanded();
    VideoWindow->showMessage(KeyMessage(key, FormatTime(FDvdTime), FormatTime(FDvdTitleLength)));
}

// Frames step while the picture stands; playing, the first press stops it
// on the frame shown.
void TNamido1Form::KeyFrameStep(const KeyBinding& key) {
    if (!FilterGraph1->isActive() || FilterGraph1->mode() != GraphMode::Normal ||
        !FilterGraph1->frameDuration())
        return;
    if (FilterGraph1->state() == GraphState::Playing) {
        Pause();
    } else if (!FilterGraph1->stepFrame(key.amount > 0)) {
        return;
    }
    FKeySeekPending = true;
    FFrameStepShown = &key;
}

// Called when a seek or a pause has landed; steps asked in a row land one
// after the other, and the picture tells each frame.
void TNamido1Form::KeySeekLanded() {
    if (!FKeySeekPending || !FilterGraph1->isActive() || FilterGraph1->mode() != GraphMode::Normal)
        return;
    const qint64 length = FilterGraph1->duration();
    if (FilterGraph1->state() != GraphState::Playing && length > 0)
        DSTrackBar1->followPosition(
            int(length / kUnitsPerMs / SeekBar::TimerInterval),
            int(FilterGraph1->currentPosition() / kUnitsPerMs / SeekBar::TimerInterval));
    if (FFrameStepShown && FilterGraph1->frameDuration())
        ShowOnPicture(
            KeyMessage(*FFrameStepShown,
                       TimeWithFrame(VideoWindow->frameTimestamp(), *FilterGraph1->frameDuration()),
                       FormatTime(length / kUnitsPerSecond)));
    if (!FilterGraph1->isSeeking()) {
        FKeySeekPending = false;
        FFrameStepShown = nullptr;
    }
}

void TNamido1Form::KeySoundDelay(const KeyBinding& key) {
    if (!FilterGraph1->isActive())
        return;
    const int delay = SteppedDelay(FilterGraph1->audioDelay(), key.amount);
    FilterGraph1->setAudioDelay(delay);
    FSoundOutput = FilterGraph1->audioOutputDevice();
    if (!FSoundOutput.isEmpty())
        FState.state().rememberSoundDelayMs(FSoundOutput, delay);
    ShowOnPicture(KeyMessage(key, SignedMilliseconds(delay)));
}

void TNamido1Form::KeySubtitleDelay(const KeyBinding& key) {
    if (!FilterGraph1->isActive() || FilterGraph1->mode() != GraphMode::Normal ||
        FCurrentFile.isEmpty())
        return;
    const int delay = SteppedDelay(FilterGraph1->subtitleDelay(), key.amount);
    FilterGraph1->setSubtitleDelay(delay);
    FState.state().rememberSubtitleDelayMs(FCurrentFile, IdentityOfFile(FCurrentFile), delay);
    ShowOnPicture(KeyMessage(key, SignedMilliseconds(delay)));
}

// A medium opens with the sound delay of the output it plays to and, a file,
// with its own subtitle delay.
void TNamido1Form::ApplyRememberedDelays() {
    FSoundOutput = FilterGraph1->audioOutputDevice();
    FilterGraph1->setAudioDelay(FSoundOutput.isEmpty() ? 0
                                                       : FState.state().soundDelayMs(FSoundOutput));
    const bool file = FilterGraph1->mode() == GraphMode::Normal && !FCurrentFile.isEmpty();
    FilterGraph1->setSubtitleDelay(
        file ? FState.state().subtitleDelayMs(FCurrentFile, IdentityOfFile(FCurrentFile)) : 0);
}

// The sound moved to another output (a headset plugged in, another output
// chosen): it takes that output's delay.
void TNamido1Form::FollowSoundOutput() {
    const QString output = FilterGraph1->audioOutputDevice();
    if (!FilterGraph1->isActive() || output.isEmpty() || output == FSoundOutput)
        return;
    FSoundOutput = output;
    FilterGraph1->setAudioDelay(FState.state().soundDelayMs(output));
}

} // namespace namido
