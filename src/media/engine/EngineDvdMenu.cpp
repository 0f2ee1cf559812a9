// DVD mode: a menu's buttons chosen with keys. The navigator (rsndvdbin) takes
// GStreamer's navigation commands for the button to the left, right, above or
// below the highlighted one and for activating it, as a remote control would.
#include "media/engine/EnginePrivate.h"

#include <gst/video/navigation.h>

namespace namido::media {

namespace {

GstNavigationCommand navigationCommandOf(DvdMenuCommand command) {
    switch (command) {
    case DvdMenuCommand::Left:
        return GST_NAVIGATION_COMMAND_LEFT;
    case DvdMenuCommand::Right:
        return GST_NAVIGATION_COMMAND_RIGHT;
    case DvdMenuCommand::Up:
        return GST_NAVIGATION_COMMAND_UP;
    case DvdMenuCommand::Down:
        return GST_NAVIGATION_COMMAND_DOWN;
    case DvdMenuCommand::Activate:
        break;
    }
    return GST_NAVIGATION_COMMAND_ACTIVATE;
}

} // namespace

bool MediaEngine::dvdMenuCommand(DvdMenuCommand command) {
    if (!d->dvdRendered() || d->dvdInTitle())
        return false;
    gst_navigation_send_command(GST_NAVIGATION(d->playbin()), navigationCommandOf(command));
    return true;
}

} // namespace namido::media
