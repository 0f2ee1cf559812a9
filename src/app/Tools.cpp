// Snapshots, codec information and shell integration from the main window.

#include "app/Namido1Form.h"
#include "media/MediaEngine.h"
#include "tools/SnapUnit.h"
#include "unicode/wsFileOp.h"

#include <QAction>

namespace namido {

// A frame can be taken only from a file opened in snap mode; without one
// (snap mode was off at the open, a DVD, no video, no frame yet) nothing
// happens.
void TNamido1Form::ActionSnap1Execute() {
    if (!FilterGraph1->isFrameGrabberAttached())
        return;
    const std::optional<QImage> frame = FilterGraph1->currentFrame();
    if (!frame)
        return;
    // Every snapshot gets a window of its own; earlier ones stay open.
    auto* snapForm = new TSnapForm1(this);
    snapForm->SetPicture(*frame);
    snapForm->show();
}

// The check has already flipped. The current file is opened again through the
// queue, so that the grabber joins or leaves the graph at once.
void TNamido1Form::ActionSM1Execute() {
    SaveSettings();
    if (FileExistsW(FCurrentFile))
        FPendingFiles.append(FCurrentFile);
}

void TNamido1Form::ActionInfo1Execute() {}

void TNamido1Form::CollectCodecInfo() {
    FMediaTypeInfo.clear();
}

void TNamido1Form::ActionRelate1Execute() {}

void TNamido1Form::ActionParent1Execute() {}

} // namespace namido
