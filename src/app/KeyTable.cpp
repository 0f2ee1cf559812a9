#include "app/KeyTable.h"

#include "app/KnobMaps.h"
#include "unicode/ProgramState.h"

#include <algorithm>
#include <array>

namespace namido {
namespace {

constexpr auto kNone = Qt::NoModifier;
constexpr auto kShift = Qt::ShiftModifier;
constexpr auto kCtrl = Qt::ControlModifier;

constexpr const char* kTimeAndLength = "%1 / %2";
constexpr const char* kSoundDelay = "音声の遅れ %1 ms";
constexpr const char* kSubtitleDelay = "字幕の遅れ %1 ms";

// The sync keys follow the knob keys' rule: the letter alone up (later), with
// Shift down (earlier); Ctrl back to none. D for the delay of the sound, Z
// beside it for the subtitles (as in mpv): neither a knob's letter nor any
// command's shortcut.
constexpr int kDelayStepMs = 50;

constexpr KeyBinding shortcut(QKeyCombination keys, const char* action) {
    return {keys, KeyCommand::Shortcut, 0, action, nullptr};
}
constexpr KeyBinding knob(Qt::Key letter, Knob which) {
    return {QKeyCombination(kNone, letter), KeyCommand::KnobUp, int(which)};
}
constexpr KeyBinding knobDown(Qt::Key letter, Knob which) {
    return {QKeyCombination(kShift, letter), KeyCommand::KnobDown, int(which)};
}
constexpr KeyBinding key(QKeyCombination keys, KeyCommand command, int amount = 0,
                         const char* osd = nullptr) {
    return {keys, command, amount, nullptr, osd};
}

constexpr std::array kBindings = {
    // The commands' shortcuts, anywhere in the window; Ctrl+L is the context
    // menu's repeat entry, on the video area and the control panel.
    shortcut(QKeyCombination(kCtrl, Qt::Key_P), "ActionPlay1"),
    shortcut(QKeyCombination(kCtrl, Qt::Key_S), "ActionStop1"),
    shortcut(QKeyCombination(kCtrl, Qt::Key_O), "FileOpen1"),
    shortcut(QKeyCombination(kCtrl, Qt::Key_C), "ActionSnap1"),
    shortcut(QKeyCombination(kCtrl, Qt::Key_L), "MenuLoop1"),
    shortcut(QKeyCombination(kNone, Qt::Key_F10), "ActionControl1"),
    shortcut(QKeyCombination(kNone, Qt::Key_F11), "ActionFullScreeen1"),
    shortcut(QKeyCombination(kNone, Qt::Key_Escape), "ActionESC1"),
    // The knobs.
    knob(Qt::Key_V, Knob::Volume),
    knobDown(Qt::Key_V, Knob::Volume),
    knob(Qt::Key_R, Knob::Rate),
    knobDown(Qt::Key_R, Knob::Rate),
    knob(Qt::Key_C, Knob::Contrast),
    knobDown(Qt::Key_C, Knob::Contrast),
    knob(Qt::Key_B, Knob::Brightness),
    knobDown(Qt::Key_B, Knob::Brightness),
    knob(Qt::Key_H, Knob::Hue),
    knobDown(Qt::Key_H, Knob::Hue),
    knob(Qt::Key_S, Knob::Saturation),
    knobDown(Qt::Key_S, Knob::Saturation),
    // Transport: seeks as accurate as the seek bar's.
    key(QKeyCombination(kNone, Qt::Key_Space), KeyCommand::PlayPause),
    key(QKeyCombination(kNone, Qt::Key_Left), KeyCommand::SeekBy, -5000, kTimeAndLength),
    key(QKeyCombination(kNone, Qt::Key_Right), KeyCommand::SeekBy, 5000, kTimeAndLength),
    key(QKeyCombination(kShift, Qt::Key_Left), KeyCommand::SeekBy, -1000, kTimeAndLength),
    key(QKeyCombination(kShift, Qt::Key_Right), KeyCommand::SeekBy, 1000, kTimeAndLength),
    key(QKeyCombination(kCtrl, Qt::Key_Left), KeyCommand::SeekBy, -30000, kTimeAndLength),
    key(QKeyCombination(kCtrl, Qt::Key_Right), KeyCommand::SeekBy, 30000, kTimeAndLength),
    key(QKeyCombination(kNone, Qt::Key_Home), KeyCommand::SeekToStart, 0, kTimeAndLength),
    key(QKeyCombination(kNone, Qt::Key_Period), KeyCommand::FrameStep, 1, kTimeAndLength),
    key(QKeyCombination(kNone, Qt::Key_Comma), KeyCommand::FrameStep, -1, kTimeAndLength),
    // Sync.
    key(QKeyCombination(kNone, Qt::Key_D), KeyCommand::SoundDelay, kDelayStepMs, kSoundDelay),
    key(QKeyCombination(kShift, Qt::Key_D), KeyCommand::SoundDelay, -kDelayStepMs, kSoundDelay),
    key(QKeyCombination(kCtrl, Qt::Key_D), KeyCommand::SoundDelay, 0, kSoundDelay),
    key(QKeyCombination(kNone, Qt::Key_Z), KeyCommand::SubtitleDelay, kDelayStepMs, kSubtitleDelay),
    key(QKeyCombination(kShift, Qt::Key_Z), KeyCommand::SubtitleDelay, -kDelayStepMs,
        kSubtitleDelay),
    key(QKeyCombination(kCtrl, Qt::Key_Z), KeyCommand::SubtitleDelay, 0, kSubtitleDelay),
    // Screen readers.
    key(QKeyCombination(kNone, Qt::Key_T), KeyCommand::SayTime),
    // Going on through media: the folder's files, a part repeated.
    key(QKeyCombination(kNone, Qt::Key_PageDown), KeyCommand::FolderFile, 1),
    key(QKeyCombination(kNone, Qt::Key_PageUp), KeyCommand::FolderFile, -1),
    key(QKeyCombination(kNone, Qt::Key_L), KeyCommand::RepeatPart),
    // Streams: A for audio, J for the subtitles (字幕, jimaku; S is a knob's).
    key(QKeyCombination(kNone, Qt::Key_A), KeyCommand::AudioStream),
    key(QKeyCombination(kNone, Qt::Key_J), KeyCommand::SubtitleStream),
};

constexpr Qt::KeyboardModifiers kCounted =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;

} // namespace

std::span<const KeyBinding> KeyBindings() {
    return kBindings;
}

const KeyBinding* FindPanelKey(int key, Qt::KeyboardModifiers modifiers) {
    const QKeyCombination pressed(modifiers & kCounted, Qt::Key(key));
    const auto found = std::find_if(kBindings.begin(), kBindings.end(), [&](const KeyBinding& b) {
        return b.command != KeyCommand::Shortcut && b.keys == pressed;
    });
    return found == kBindings.end() ? nullptr : &*found;
}

QKeySequence ShortcutOf(const char* action) {
    for (const KeyBinding& binding : kBindings) {
        if (binding.command == KeyCommand::Shortcut && qstrcmp(binding.action, action) == 0)
            return QKeySequence(binding.keys);
    }
    return {};
}

bool IsKnobLetter(int key) {
    return std::any_of(kBindings.begin(), kBindings.end(), [&](const KeyBinding& b) {
        return b.command == KeyCommand::KnobUp && b.keys.key() == key;
    });
}

// Qt's portable names, but the page keys as their caps read.
QString KeyText(QKeyCombination keys) {
    return QKeySequence(keys)
        .toString(QKeySequence::PortableText)
        .replace(QLatin1String("PgDown"), QLatin1String("Page Down"))
        .replace(QLatin1String("PgUp"), QLatin1String("Page Up"));
}

QString SignedMilliseconds(int ms) {
    return ms > 0 ? QStringLiteral("+%1").arg(ms) : QString::number(ms);
}

QString TimeWithFrame(qint64 time, qint64 frameDuration) {
    constexpr qint64 kSecond = 10'000'000;
    // A frame's time a little early (rounded by its container) is still its
    // own frame's, also the first of the next second.
    const qint64 at = std::max<qint64>(time, 0) + std::max<qint64>(frameDuration, 0) / 10;
    const qint64 frame = frameDuration > 0 ? at % kSecond / frameDuration : 0;
    return FormatTime(at / kSecond) + QStringLiteral(":%1").arg(frame, 2, 10, QLatin1Char('0'));
}

QString KeyMessage(const KeyBinding& binding, const QString& first, const QString& second) {
    if (!binding.osd)
        return {};
    const QString form = QString::fromUtf8(binding.osd);
    return second.isNull() ? form.arg(first) : form.arg(first, second);
}

int SteppedDelay(int current, int step) {
    if (step == 0)
        return 0;
    return std::clamp(current + step, -kLongestDelayMs, kLongestDelayMs);
}

} // namespace namido
