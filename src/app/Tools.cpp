// Snapshots, codec information and shell integration from the main window.

#include "app/Namido1Form.h"
#include "media/MediaDetector.h"
#include "media/MediaEngine.h"
#include "tools/DSDecUnit.h"
#include "tools/MediaTypeDescription.h"

#include <QListWidget>
#include <QPointer>

namespace namido {

void TNamido1Form::ActionSnap1Execute() {}

void TNamido1Form::ActionSM1Execute() {
    SaveSettings();
}

void TNamido1Form::ActionInfo1Execute() {
    if (!FilterGraph1->isActive())
        return;
    // The window may free itself when closed; the pointer then clears.
    const QPointer<TDSDecForm> form = new TDSDecForm(this);
    form->FFilterList = FilterGraph1->filters();
    for (const media::GraphFilter& filter : form->FFilterList)
        form->ListBox1->addItem(filter.name());
    form->exec();
    if (form) {
        form->FFilterList.clear();
        form->deleteLater();
    }
}

void TNamido1Form::CollectCodecInfo() {
    FMediaTypeInfo.clear();
    if (!FilterGraph1->isActive() || FCurrentFile.isEmpty())
        return;
    const QList<media::MediaTypeRecord> streams = media::streamMediaTypes(FCurrentFile);
    for (qsizetype i = 0; i < streams.size(); ++i) {
        FMediaTypeInfo += MediaTypeDescription(streams[i]);
        if (i < streams.size() - 1)
            FMediaTypeInfo += QStringLiteral("\r\n");
    }
}

void TNamido1Form::ActionRelate1Execute() {}

void TNamido1Form::ActionParent1Execute() {}

} // namespace namido
