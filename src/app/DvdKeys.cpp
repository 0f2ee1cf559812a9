// DVD menus by keyboard: while a menu shows, the arrows of the video area move
// between its buttons and Enter activates the one highlighted, beside the mouse.

#include "app/Namido1Form.h"
#include "media/engine/MediaEngine.h"

#include <QKeyEvent>

#include <optional>

namespace namido {
namespace {

using media::DvdMenuCommand;

std::optional<DvdMenuCommand> DvdMenuCommandOf(int key) {
    switch (key) {
    case Qt::Key_Left:
        return DvdMenuCommand::Left;
    case Qt::Key_Right:
        return DvdMenuCommand::Right;
    case Qt::Key_Up:
        return DvdMenuCommand::Up;
    case Qt::Key_Down:
        return DvdMenuCommand::Down;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return DvdMenuCommand::Activate;
    default:
        return std::nullopt;
    }
}

} // namespace

bool TNamido1Form::DvdMenuKeyDown(const QKeyEvent* event) {
    const std::optional<DvdMenuCommand> command = DvdMenuCommandOf(event->key());
    const Qt::KeyboardModifiers held =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // The window's title, not the navigator's answer of the moment: right
    // after a jump within a title the navigator answers as in a menu, and a
    // second arrow would go to a menu that is not there.
    if (!command || held != Qt::NoModifier || FDvdTitle != 0 || !DvdControlAvailable())
        return false;
    return FilterGraph1->dvdMenuCommand(*command);
}

} // namespace namido
