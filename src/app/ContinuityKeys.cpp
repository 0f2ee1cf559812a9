// The keys of the video area and the control panel that go on through media:
// Page Down and Page Up the next and previous file of the folder, L the
// repeat of a part. A focused seek bar or knob keeps its own Page keys.

#include "app/Namido1Form.h"
#include "controls/SeekBar.h"

#include <QAction>
#include <QKeyEvent>

namespace namido {

bool TNamido1Form::ContinuityKeyDown(const QKeyEvent* event) {
    const Qt::KeyboardModifiers held =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (held != Qt::NoModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_PageDown:
        if (DSTrackBar1->hasFocus())
            return false;
        ActionNextFile1->trigger();
        return true;
    case Qt::Key_PageUp:
        if (DSTrackBar1->hasFocus())
            return false;
        ActionPrevFile1->trigger();
        return true;
    case Qt::Key_L:
        AbRepeatKey();
        return true;
    default:
        return false;
    }
}

} // namespace namido
