// Short messages of what a command did: written over the picture and told to
// screen readers, which do not see it.

#include "app/Accessibility.h"
#include "app/Namido1Form.h"
#include "media/output/VideoWindow.h"

namespace namido {

void TNamido1Form::ShowOnPicture(const QString& text) {
    FOnPictureText = text;
    VideoWindow->showMessage(text);
    Announce(this, text);
}

} // namespace namido
