#pragma once

// Every key of the window, in one table: the commands' shortcuts (which act
// from any control of the window), and the keys of the video area and the
// control panel, which the window's key handler (FormKeyDown) runs while
// neither a dialog nor a text field has the keyboard, and after the keys a
// focused control takes itself (a knob's arrows, the focused seek bar's
// arrows and Home, a focused button's Space). The README's key table and the
// manual pages list the same keys (tests/app checks that they do).
//
// A new key is a row here, a case in the key handler (Keys.cpp) for a new
// command, and a line in the README and both manual pages.

#include <QKeyCombination>
#include <QKeySequence>
#include <QString>

#include <optional>
#include <span>

namespace namido {

enum class KeyCommand {
    Shortcut,       // a command's shortcut: `action` names the command
    KnobUp,         // `amount`: the knob (Knob)
    KnobDown,       //
    PlayPause,      // the play command
    SeekBy,         // `amount`: milliseconds, forwards when positive
    SeekToStart,    //
    FrameStep,      // `amount`: +1 the next frame, -1 the previous one
    SoundDelay,     // `amount`: milliseconds more; 0 back to none
    SubtitleDelay,  // `amount`: milliseconds more; 0 back to none
    SayTime,        // a screen reader says the time display
    FolderFile,     // `amount`: +1 the next file of the folder, -1 the previous one
    RepeatPart,     // sets the start of a part to repeat, then its end, then clears it
    AudioStream,    // the next audio stream
    SubtitleStream, // the next subtitle choice, none among them
};

// The knobs, in the panel's order.
enum class Knob { Volume, Rate, Contrast, Brightness, Hue, Saturation };

struct KeyBinding {
    QKeyCombination keys;
    KeyCommand command;
    int amount = 0;
    // For a shortcut: the object name of the command (QAction) it runs.
    const char* action = nullptr;
    // What the picture says after the key (VideoWindow::showMessage), with
    // %1 (and %2) for the values of its command; nullptr: nothing, or what
    // its command says itself (a stream chosen says what its menu entry
    // says, TrackCaptions.h).
    const char* osd = nullptr;
};

std::span<const KeyBinding> KeyBindings();

// The key of the video area and the control panel pressed with these
// modifiers (Shift, Ctrl and Alt count; the keypad's does not); nothing for a
// key of none, or a shortcut (those are the commands').
const KeyBinding* FindPanelKey(int key, Qt::KeyboardModifiers modifiers);
// The shortcut of a command by its object name; empty for a command without.
QKeySequence ShortcutOf(const char* action);
// A knob's letter, whatever the modifiers: with other modifiers than its own
// it changes nothing, and no other command takes it.
bool IsKnobLetter(int key);

// How the manual pages and the README write a key ("Ctrl+Right", "Space").
QString KeyText(QKeyCombination keys);

// --- What the picture says ----------------------------------------------------
// A delay in milliseconds with its sign: "+150", "-500", "0".
QString SignedMilliseconds(int ms);
// H:MM:SS and the frame within the second, from 0, as a DVD's time code
// reads ("0:01:05:12"), for a time in 100-ns units and one frame's duration.
QString TimeWithFrame(qint64 time, qint64 frameDuration);
// The binding's message with its values.
QString KeyMessage(const KeyBinding& binding, const QString& first,
                   const QString& second = QString());

// The delay a key makes of `current`: `step` more, or none for a step of 0;
// within the longest the state file keeps (kLongestDelayMs).
int SteppedDelay(int current, int step);

} // namespace namido
