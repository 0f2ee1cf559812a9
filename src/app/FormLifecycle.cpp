// The main window's life: creation, showing, hiding, the close request, the
// time display's hint and the hand-off from a second copy.

#include "app/Accessibility.h"
#include "app/Application.h"
#include "app/Namido1Form.h"
#include "app/SettingsRules.h"
#include "controls/BevelPanel.h"
#include "controls/SeekBar.h"
#include "controls/Tsumami.h"
#include "media/engine/MediaEngine.h"
#include "media/output/VideoWindow.h"
#include "platform/ScreenSaverInhibitor.h"
#include "unicode/Mounts.h"
#include "unicode/wsFileOp.h"
#include "unicode/wsMemIni.h"

#include <QCloseEvent>
#include <QHelpEvent>
#include <QImageReader>
#include <QLabel>
#include <QTimer>
#include <QToolTip>

// The pictures are compiled into a library: make sure they are linked in and registered.
static void RegisterPictures() {
    Q_INIT_RESOURCE(namido);
}

namespace namido {
namespace {

const QColor kVideoAreaColor = Qt::black;
constexpr QSize kDesignedClientSize{580, 468};
constexpr QSize kIdleMosaicSize{400, 400};

} // namespace

TNamido1Form::TNamido1Form(QWidget* parent) : QWidget(parent) {
    RegisterPictures();
    InstallAccessibility();
    setObjectName(QStringLiteral("Namido1Form"));
    setWindowTitle(QStringLiteral("ナミド3 日本語版"));
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    FilterGraph1 = new media::MediaEngine(this);
    FScreenSaver = new ScreenSaverInhibitor(QDBusConnection::sessionBus(), this);
    OpenTimer1 = new QTimer(this);
    OpenTimer1->setObjectName(QStringLiteral("OpenTimer1"));
    OpenTimer1->setInterval(500);
    connect(OpenTimer1, &QTimer::timeout, this, &TNamido1Form::OpenTimer1Timer);

    CreateControls();
    CreateCommands();
    CreatePopupMenu();
    WireControls();
    WireEngine();
    WireInput();
    CreateSeekPreview();
    resize(kDesignedClientSize);
    FormCreate();
    CreateMpris(QDBusConnection::sessionBus());
}

TNamido1Form::~TNamido1Form() = default;

void TNamido1Form::WireEngine() {
    using media::MediaEngine;
    FilterGraph1->setVideoWindow(VideoWindow);
    // Engine events may arrive from outside Qt's event delivery: each handler
    // shows its own errors.
    connect(FilterGraph1, &MediaEngine::activated, this,
            [this] { RunGuarded([this] { FilterGraph1Activate(); }); });
    connect(FilterGraph1, &MediaEngine::graphComplete, this,
            [this] { RunGuarded([this] { FilterGraph1GraphComplete(); }); });
    connect(FilterGraph1, &MediaEngine::graphPaused, this,
            [this] { RunGuarded([this] { FilterGraph1GraphPaused(); }); });
    // A seek shows its new place on the time display once it has landed.
    connect(FilterGraph1, &MediaEngine::positionSettled, this, [this] {
        RunGuarded([this] {
            UpdateTimeDisplay();
            KeySeekLanded();
            AnnounceLandedSeek();
        });
    });
    connect(FilterGraph1, &MediaEngine::videoSizeChanged, this, [this](int width, int height) {
        RunGuarded([=, this] { FilterGraph1GraphVideoSizeChanged(width, height); });
    });
    connect(FilterGraph1, &MediaEngine::playbackError, this, &ShowErrorBox);
    connect(FilterGraph1, &MediaEngine::audioOutputChanged, this,
            [this] { RunGuarded([this] { FollowSoundOutput(); }); });
    connect(FilterGraph1, &MediaEngine::chaptersChanged, this,
            [this] { RunGuarded([this] { FilterGraph1ChaptersChanged(); }); });
    connect(FilterGraph1, &MediaEngine::repeatEnded, this,
            [this] { RunGuarded([this] { FilterGraph1RepeatEnded(); }); });
    WireDvdEvents();

    DSTrackBar1->setSource({
        [this](qint64& durationMs, qint64& currentMs) {
            // A DVD's time events move the bar, in seconds.
            if (!FilterGraph1->isActive() || FilterGraph1->mode() == media::GraphMode::Dvd)
                return false;
            durationMs = FilterGraph1->duration() / 10000;
            currentMs = FilterGraph1->currentPosition() / 10000;
            return true;
        },
        [this] { return FilterGraph1->stopPosition(); },
        [this](qint64 target) { FilterGraph1->setPositions(target, std::nullopt); },
        [this] {
            return FilterGraph1->mode() == media::GraphMode::Dvd ? 1.0
                                                                 : SeekBar::TimerInterval / 1000.0;
        },
    });
    connect(DSTrackBar1, &SeekBar::OnTimer, this, &TNamido1Form::DSTrackBar1Timer);
    connect(DSTrackBar1, &QSlider::valueChanged, this, &TNamido1Form::DSTrackBar1Change);
}

// DVD failures are silent: the handlers only close the medium.
void TNamido1Form::WireDvdEvents() {
    using media::MediaEngine;
    connect(FilterGraph1, &MediaEngine::dvdTitleChange, this, [this](unsigned title) {
        RunGuarded([=, this] { FilterGraph1DVDTitleChange(title); });
    });
    connect(FilterGraph1, &MediaEngine::dvdChapterStart, this, [this](unsigned chapter) {
        RunGuarded([=, this] { FilterGraph1DVDChapterStart(chapter); });
    });
    connect(FilterGraph1, &MediaEngine::dvdCurrentTime, this,
            [this](const media::DvdTimecode& time) {
                RunGuarded([=, this] { FilterGraph1DVDCurrentHMSFTime(time); });
            });
    connect(FilterGraph1, &MediaEngine::dvdDiscEjected, this,
            [this] { RunGuarded([this] { FilterGraph1DVDDiscEjected(); }); });
    connect(FilterGraph1, &MediaEngine::dvdDiscInserted, this,
            [this] { RunGuarded([this] { FilterGraph1DVDDiscInserted(); }); });
    connect(FilterGraph1, &MediaEngine::dvdErrorUnexpected, this,
            [this] { RunGuarded([this] { FilterGraph1DVDErrorUnexpected(); }); });
}

// Mouse and keys of the video area, the seek bar, the control panel and its cover.
void TNamido1Form::WireInput() {
    for (QWidget* source : {static_cast<QWidget*>(VideoWindow), static_cast<QWidget*>(DSTrackBar1),
                            static_cast<QWidget*>(PanelAll1), HidePanel1})
        source->installEventFilter(this);
    // Moves without a button reach only widgets that track the mouse.
    for (QWidget* tracked :
         {static_cast<QWidget*>(VideoWindow), HidePanel1, static_cast<QWidget*>(this)})
        tracked->setMouseTracking(true);
    FPointerTimer = new QTimer(this);
    FPointerTimer->setSingleShot(true);
    FPointerTimer->setInterval(5000);
    connect(FPointerTimer, &QTimer::timeout, this,
            [this] { VideoWindow->setCursor(Qt::BlankCursor); });
    // In full screen the panel and its cover lie inside the video area: the
    // pointer hidden over the video is always shown over them.
    PanelAll1->setCursor(Qt::ArrowCursor);
    HidePanel1->setCursor(Qt::ArrowCursor);
    connect(PanelAll1, &BevelPanel::resized, this, &TNamido1Form::PanelAll1Resize);
    connect(DigiPanel1, &BevelPanel::resized, this, &TNamido1Form::DigiPanel1Resize);
}

void TNamido1Form::FormCreate() {
    FProgramPath = ParamStrW(0);
    FSettingsPath = SettingsPath(FProgramPath, ConfigHome());
    FIsFixedDisk = [](const QString& folder) { return IsFixedDiskFolder(folder); };
    FillPlayableExtensions();
    FVideoWidth = 0;
    FVideoHeight = 0;
    UpdateTimeDisplay();
    for (TTsumami* knob : {TsumamiVol1, TsumamiRate1, TsumamiContrast1, TsumamiBright1, TsumamiHue1,
                           TsumamiSaturation1})
        knob->setContextMenuPolicy(Qt::PreventContextMenu);

    // Read as the PNG it is: left to find out, the reader first loads every
    // image format plugin there is to ask each whether it can.
    QImageReader idleReader(QStringLiteral(":/zap1.png"), "png");
    idleReader.setAutoDetectImageFormat(false);
    FIdleSource = idleReader.read().convertToFormat(QImage::Format_RGB32);
    FIdleBitmap = FIdleSource.scaled(kIdleMosaicSize);

    FOpening = false;
    QPalette cover = HidePanel1->palette();
    cover.setColor(QPalette::Window, kVideoAreaColor);
    HidePanel1->setPalette(cover);
    FDvdTime = FDvdTitleLength = 0;
    FDvdTitle = FDvdChapter = FDvdChapterCount = 0;
    FDvdSeekPending = false;

    connect(DSTrackBar1, &SeekBar::OnSetPos, this, &TNamido1Form::DSTrackBar1SetPos);
    // A settings file that cannot be read is reported; the window still comes
    // up, with the defaults, and still takes the files it was given. Those
    // defaults are never saved over the file this run could not read.
    try {
        LoadSettings();
    } catch (const std::exception& error) {
        ShowErrorBox(QString::fromUtf8(error.what()));
        FSettingsUnread = true;
        ApplySettings(TMemIniFileW(QString()));
    }
    LoadState();
    ActionResume1->setChecked(FState.state().resumePlayback());
    FCurrentFile.clear();
    for (int i = 1; i <= ParamCountW(); ++i)
        QueueFile(ParamStrW(i));
    PrerollFirstPendingFile();
}

void TNamido1Form::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormShow();
}

void TNamido1Form::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    FormHide();
}

void TNamido1Form::FormShow() {
    TakeRectangleDefaults();
    setAcceptDrops(true);
    if (OpenTimer1->isActive())
        return;
    OpenTimer1->start();
    // The first tick comes as soon as the window is up rather than half a
    // second later: a file named on the command line opens at once. A queue
    // timer stopped meanwhile stops this tick too.
    QTimer::singleShot(0, this, [this] {
        if (OpenTimer1->isActive())
            OpenTimer1Timer();
    });
}

void TNamido1Form::FormHide() {
    setAcceptDrops(false);
}

void TNamido1Form::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    FitFrame();
    TakeRectangleDefaults();
}

void TNamido1Form::closeEvent(QCloseEvent* event) {
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

bool TNamido1Form::FormCloseQuery() {
    if (FilterGraph1->isActive()) {
        CloseMedia();
        return false;
    }
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized))) {
        const QRect outer = frameGeometry();
        FRestoreTop = outer.top();
        FRestoreLeft = outer.left();
        FRestoreWidth = outer.width();
        FRestoreHeight = outer.height();
        SaveSettings();
    }
    // Only the rectangle waits for a window neither maximised nor minimised.
    SaveState();
    return true;
}

// The time display's hint follows the medium: it is composed each time it shows.
QString TNamido1Form::AppShowHint() const {
    if (FCurrentFile.isEmpty() || !FilterGraph1->isActive())
        return QString();
    return FCurrentFile + QStringLiteral("\r\n") + ChapterHint() + FContentInfo + FMediaTypeInfo;
}

void TNamido1Form::ShowDisplayHint(const QPoint& globalPos) {
    const QString hint = AppShowHint();
    if (hint.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(globalPos, QString(hint).remove(QLatin1Char('\r')), DigiLabel1);
}

bool TNamido1Form::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DigiLabel1 && event->type() == QEvent::ToolTip) {
        ShowDisplayHint(static_cast<QHelpEvent*>(event)->globalPos());
        return true;
    }
    return InputEventFilter(watched, event);
}

void TNamido1Form::WMCopyData(const QString& path) {
    QueueFile(path);
}

void TNamido1Form::BringToFront(const QByteArray& activationToken) {
    if (!activationToken.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", activationToken);
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

} // namespace namido
