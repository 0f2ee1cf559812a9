// The seek bar's preview: while the pointer rests on the bar of a file with
// video, a small picture of the place under it, with its time, above the bar.

#include "app/KnobMaps.h"
#include "app/Namido1Form.h"
#include "controls/SeekBar.h"
#include "controls/SeekBarPreview.h"
#include "media/engine/MediaEngine.h"

namespace namido {

void TNamido1Form::CreateSeekPreview() {
    FSeekPreview = new SeekBarPreview(this);
    connect(DSTrackBar1, &SeekBar::OnPointerRest, this, &TNamido1Form::DSTrackBar1PointerRest);
    connect(DSTrackBar1, &SeekBar::OnPointerLeave, this, &TNamido1Form::DSTrackBar1PointerLeave);
    connect(FilterGraph1, &media::MediaEngine::previewReady, this,
            &TNamido1Form::FilterGraph1PreviewReady);
}

// The engine answers a DVD, a file without video and a closed medium with no
// picture: the preview then stays hidden.
void TNamido1Form::DSTrackBar1PointerRest(qint64 target, int x) {
    FPreviewX = x;
    FilterGraph1->requestPreview(target);
}

void TNamido1Form::DSTrackBar1PointerLeave() {
    FilterGraph1->cancelPreview();
    HideSeekPreview();
}

// Above the bar, in whichever window holds it now (the main window, or the
// full-screen window with the panel over the video).
void TNamido1Form::FilterGraph1PreviewReady(qint64 time, const QImage& picture) {
    if (!FSeekPreview || picture.isNull() || !DSTrackBar1->isEnabled() ||
        !DSTrackBar1->underMouse()) {
        HideSeekPreview();
        return;
    }
    QWidget* holder = DSTrackBar1->window();
    if (FSeekPreview->parentWidget() != holder)
        FSeekPreview->setParent(holder);
    const QPoint bottomCentre = DSTrackBar1->mapTo(holder, QPoint(FPreviewX, -SeekBarPreview::Gap));
    FSeekPreview->showAt(picture, FormatTime(time / 10'000'000), bottomCentre);
}

void TNamido1Form::HideSeekPreview() {
    if (FSeekPreview)
        FSeekPreview->hide();
}

} // namespace namido
