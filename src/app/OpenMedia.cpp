// The queue of files to open, opening and closing media, the open dialog,
// drops, new copies of the program, the priority option and the idle noise.

#include "app/Namido1Form.h"
#include "controls/SeekBar.h"
#include "controls/Tsumami.h"
#include "media/engine/MediaEngine.h"
#include "media/output/VideoWindow.h"
#include "platform/DetachedProcess.h"
#include "platform/FrameMemory.h"
#include "platform/PlayableTypes.h"
#include "platform/ProcessPriority.h"
#include "platform/ScreenSaverInhibitor.h"
#include "platform/XdgHomes.h"
#include "unicode/NativePaths.h"
#include "unicode/wsFileOp.h"

#include <QAction>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QPainter>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <utility>

namespace namido {
namespace {

constexpr int kIdleTile = 100;

// A subtitle file is never a medium of its own: the paths split into media
// and subtitle files, each in its order.
std::pair<QStringList, QStringList> SplitSubtitleFiles(const QStringList& paths) {
    std::pair<QStringList, QStringList> split;
    for (const QString& path : paths)
        (media::MediaEngine::isSubtitleFile(path) ? split.second : split.first).append(path);
    return split;
}

// Upper case for ASCII letters only: no other letter may turn into "I", "F" or "O".
QString AsciiUpper(QString text) {
    for (QChar& c : text) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return text;
}

} // namespace

void TNamido1Form::FillPlayableExtensions() {
    FPlayableExtensions = PlayableExtensions();
}

QString TNamido1Form::OpenDialogFilter() const {
    QString patterns;
    for (const QString& extension : FPlayableExtensions)
        patterns += QLatin1Char('*') + extension + QLatin1Char(';');
    return QStringLiteral("再生できそうなファイル|") + patterns +
           QStringLiteral("|VIDEO_TS.IFO|VIDEO_TS.IFO|すべてのファイル|*.*");
}

void TNamido1Form::OpenTimer1Timer() {
    // An open lets events through while the file prerolls; the queue waits for it.
    if (FInOpenMedia)
        return;
    if (!FPendingFiles.isEmpty())
        OpenFirstPendingFile();
    if (!FilterGraph1->isActive()) {
        BuildIdleMosaic();
        VideoWindow->setIdlePicture(FIdleBitmap);
    }
}

// One medium per tick, in the order queued. The rest of the queue waits here
// for the next ticks, also when this one fails to open: handing each of them
// to a new copy of the program, which hands it straight back, would start a
// process per waiting file at every tick.
void TNamido1Form::OpenFirstPendingFile() {
    // Subtitle files go with the first medium of the queue, or, alone, to the
    // one that plays.
    const auto [media, subtitles] = SplitSubtitleFiles(std::exchange(FPendingFiles, {}));
    const QString subtitle = subtitles.isEmpty() ? QString() : subtitles.first();
    if (media.isEmpty()) {
        if (FileExistsW(subtitle))
            LoadSubtitleFile(subtitle);
        return;
    }
    // Files that arrive while the first one opens line up behind the rest.
    FPendingFiles = media.mid(1);
    if (FileExistsW(media.first()))
        OpenMedia(media.first(), FileExistsW(subtitle) ? subtitle : QString());
}

void TNamido1Form::OpenMedia(const QString& path, const QString& subtitle) {
    if (FilterGraph1->isActive())
        CloseMedia();
    ApplyPriority();
    FCurrentFile = ExpandFileNameW(path);
    // A DVD goes on in the full form too: the history, the desktop's recent
    // list and the folder command must not depend on the current folder.
    if (AsciiUpper(ExtractFileExtW(path)) == QLatin1String(".IFO")) {
        OpenDvd(FCurrentFile);
        return;
    }
    BeginOpening();
    FilterGraph1->setFrameGrabberAttached(ActionSM1->isChecked());
    const auto finish = qScopeGuard([this] { EndOpening(); });
    const qint64 resumeAt = ResumePosition();
    FilterGraph1->renderFile(FCurrentFile, subtitle, resumeAt);
    ResetRenderedGraph();
    ApplyTrackChoices();
    DSTrackBar1->setEnabled(true);
    ShowResumedFile(resumeAt);
    AddToHistory(FCurrentFile);
    SaveSettings();
    FOpening = false;
    CollectCodecInfo();
    ReadContentInfo();
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    ActionPlay1->trigger();
}

void TNamido1Form::LoadSubtitleFile(const QString& path) {
    if (!FilterGraph1->isActive() || FilterGraph1->mode() != media::GraphMode::Normal ||
        FCurrentFile.isEmpty())
        return;
    FilterGraph1->loadSubtitleFile(path);
    CollectCodecInfo();
}

// The queue's first file prerolls while the window is being built and shown.
// The queue still opens it as ever, in its order and by its rules
// (OpenTimer1Timer, OpenMedia); the engine's render then waits for this
// preroll instead of starting one.
void TNamido1Form::PrerollFirstPendingFile() {
    // A subtitle file queued with it goes with the medium when it opens.
    const auto [media, subtitles] = SplitSubtitleFiles(FPendingFiles);
    if (media.isEmpty() || !subtitles.isEmpty())
        return;
    const QString& path = media.first();
    if (AsciiUpper(ExtractFileExtW(path)) == QLatin1String(".IFO"))
        return;
    FilterGraph1->prepareFile(ExpandFileNameW(path), ActionSM1->isChecked());
}

// The engine gets a graph and the display says so, repainted at once.
void TNamido1Form::BeginOpening() {
    FilterGraph1->setActive(true);
    FOpening = true;
    UpdateTimeDisplay();
    QCoreApplication::processEvents();
    FInOpenMedia = true;
}

void TNamido1Form::EndOpening() {
    FInOpenMedia = false;
    FOpening = false;
    UpdateTimeDisplay();
}

// A rendered graph stopped, with default picture values and rate, the volume
// knob's volume, the knobs following the engine and the seek bar at the start.
void TNamido1Form::ResetRenderedGraph() {
    FilterGraph1->stop();
    FilterGraph1->restoreColorDefaults();
    FilterGraph1->setRate(1.0);
    FilterGraph1->setVolume(TsumamiVol1->Position() * 100);
    ResetAdjustments();
    ApplyRememberedDelays();
    DSTrackBar1->setValue(0);
}

void TNamido1Form::CloseMedia() {
    RememberResumePlace();
    FDvdResume.reset();
    CloseCodecWindow();
    FOpening = false;
    FDvdTime = FDvdTitleLength = 0;
    FDvdTitle = FDvdChapter = FDvdChapterCount = 0;
    FDvdSeekPending = false;
    FSeekToAnnounce = false;
    FKeySeekPending = false;
    FFrameStepShown = nullptr;
    FilterGraph1->clearGraph();
    FilterGraph1->setActive(false);
    FilterGraph1->setMode(media::GraphMode::Normal);
    FilterGraph1ChaptersChanged();
    ClearAbRepeat();
    ActionInfo1->setEnabled(false);
    FCurrentFile.clear();
    CollectCodecInfo();
    // A medium that reads no tags (a DVD) must not show the last file's.
    FContentInfo.clear();
    FVideoWidth = 0;
    FVideoHeight = 0;
    DSTrackBar1->stopTimer();
    DSTrackBar1->setMaximum(0);
    DSTrackBar1->setValue(0);
    DSTrackBar1->setEnabled(false);
    UpdateTimeDisplay();
    VideoWindow->clearFrame();
    FScreenSaver->release();
    SetHighPriority(false);
    // The closed medium's frames stay with the allocator for the next one
    // otherwise.
    ReturnFreeMemory();
}

void TNamido1Form::QueueFile(const QString& path) {
    // Made absolute here, against this copy's current folder, so that what is
    // opened, recorded and handed on names the same file wherever it goes.
    if (FileExistsW(path))
        FPendingFiles.append(ExpandFileNameW(path));
}

void TNamido1Form::LaunchInstance(const QString& path) {
    // The new copy hands the path back to this window; a failure to start is not reported.
    StartDetachedProcess(ShortPathNameW(FProgramPath), {path});
}

void TNamido1Form::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TNamido1Form::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            paths.append(PathFromFileUrl(url));
    }
    event->acceptProposedAction();
    WMDropFiles(paths);
}

void TNamido1Form::WMDropFiles(const QStringList& paths) {
    // Subtitle files are queued: with the first medium of the drop, or alone
    // for the medium that plays.
    const auto [media, subtitles] = SplitSubtitleFiles(paths);
    if (!media.isEmpty())
        QueueFile(media.first());
    for (const QString& subtitle : subtitles)
        QueueFile(subtitle);
    for (qsizetype i = 1; i < media.size(); ++i) {
        if (FileExistsW(media[i]))
            LaunchInstance(media[i]);
    }
}

void TNamido1Form::SpeedButtonOpen1Click() {
    FileOpen1->trigger();
}

void TNamido1Form::FileOpen1Execute() {
    // Qt's filters list their patterns after the description, blank-separated.
    const QStringList parts = OpenDialogFilter().split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        patterns.replace(QLatin1String("*.*"), QLatin1String("*"));
        filters.append(parts[i] + QLatin1String(" (") + patterns.trimmed() + QLatin1Char(')'));
    }
    QFileDialog dialog(this, QString(), DialogStartFolder());
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.first());
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        FileOpen1Accept(dialog.selectedFiles().first());
}

// Where the open and save dialogs start: in the folder of the file open, or
// else of the last one opened, else in the user's videos folder; never in
// whatever folder the program happened to be started from.
QString TNamido1Form::DialogStartFolder() const {
    for (const QString& file : {FCurrentFile, FHistory.isEmpty() ? QString() : FHistory.last()}) {
        const QString folder = file.isEmpty() ? QString() : ExtractFileDirW(file);
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    }
    return XdgVideosFolder();
}

void TNamido1Form::FileOpen1Accept(const QString& path) {
    QueueFile(path);
}

void TNamido1Form::ReadContentInfo() {
    FContentInfo.clear();
    if (!FilterGraph1->isActive())
        return;
    const media::ContentInfo content = FilterGraph1->contentInfo();
    const std::pair<const std::optional<QString>*, const char*> lines[] = {
        {&content.author, "作者:"},
        {&content.title, "タイトル:"},
        {&content.copyright, "著作権:"},
        {&content.description, "内容:"},
    };
    for (const auto& [value, label] : lines) {
        if (value->has_value())
            FContentInfo += QString::fromUtf8(label) + **value + QStringLiteral("\r\n");
    }
}

void TNamido1Form::ApplyPriority() {
    SetHighPriority(ActionPriority1->isChecked());
}

void TNamido1Form::ActionPriority1Execute() {
    ApplyPriority();
    SaveSettings();
}

void TNamido1Form::FilterGraph1Activate() {
    ActionInfo1->setEnabled(true);
    // The noise is for an empty window: a medium without pictures shows the
    // area black, as it is between the pictures of a video.
    VideoWindow->setIdlePicture(QImage());
    // No screen saver or display power-off while a medium is open.
    FScreenSaver->inhibit();
}

void TNamido1Form::BuildIdleMosaic() {
    if (FIdleSource.isNull())
        return;
    QPainter painter(&FIdleBitmap);
    auto* random = QRandomGenerator::global();
    for (int y = 0; y < FIdleBitmap.height(); y += kIdleTile) {
        for (int x = 0; x < FIdleBitmap.width(); x += kIdleTile) {
            const QRect source(random->bounded(kIdleTile), random->bounded(kIdleTile), kIdleTile,
                               kIdleTile);
            painter.drawImage(QPoint(x, y), FIdleSource, source);
        }
    }
}

} // namespace namido
