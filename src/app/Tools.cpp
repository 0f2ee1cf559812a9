// Snapshots and codec information from the main window.

#include "app/Namido1Form.h"
#include "media/engine/MediaEngine.h"
#include "tools/DSDecUnit.h"
#include "tools/MediaTypeDescription.h"
#include "tools/SnapUnit.h"
#include "unicode/wsFileOp.h"

#include <QAction>
#include <QListWidget>
#include <QPointer>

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
    snapForm->SetProposedFile(
        DialogStartFolder() + QLatin1Char('/') +
        SnapshotFileName(FCurrentFile, FilterGraph1->currentPosition() / 10'000'000));
    snapForm->show();
}

// The check has already flipped. The current file is opened again through the
// queue, so that the grabber joins or leaves the graph at once.
void TNamido1Form::ActionSM1Execute() {
    SaveSettings();
    QueueFile(FCurrentFile);
}

void TNamido1Form::ActionInfo1Execute() {
    if (!FilterGraph1->isActive())
        return;
    // The window may free itself when closed; the pointer then clears.
    const QPointer<TDSDecForm> form = new TDSDecForm(this);
    form->FFilterList = FilterGraph1->filters();
    for (const media::GraphFilter& filter : form->FFilterList)
        form->ListBox1->addItem(filter.name());
    FCodecForm = form;
    form->exec();
    if (form) {
        form->FFilterList.clear();
        form->deleteLater();
    }
}

// Another file opened behind the codec window (from the queue, whose timer
// runs on during its modal loop), or the medium closed: the window goes with
// the graph it lists.
void TNamido1Form::CloseCodecWindow() {
    if (FCodecForm)
        FCodecForm->GraphReleased();
}

// The stream lines of the hint come from an inspection of the file of its
// own, run after the first picture and away from the UI thread; an answer for
// a file no longer open is dropped.
void TNamido1Form::CollectCodecInfo() {
    FMediaTypeInfo.clear();
    const quint64 inspection = ++FInspection;
    if (!FilterGraph1->isActive() || FCurrentFile.isEmpty())
        return;
    const QPointer<TNamido1Form> form(this);
    FilterGraph1->inspectStreams(FCurrentFile,
                                 [form, inspection](const QList<media::MediaTypeRecord>& streams) {
                                     if (!form || form->FInspection != inspection)
                                         return;
                                     QStringList lines;
                                     for (const media::MediaTypeRecord& stream : streams)
                                         lines.append(MediaTypeDescription(stream));
                                     form->FMediaTypeInfo = lines.join(QStringLiteral("\r\n"));
                                     // The inspection's threads came from GLib's pools, which start
                                     // theirs at the priority of another time: they take it here.
                                     form->ApplyPriority();
                                 });
}

} // namespace namido
