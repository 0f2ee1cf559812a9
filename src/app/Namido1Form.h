#pragma once

// The one main window of the program. Its behaviour is split by area into
// its own source files: FormLifecycle.cpp (creation, show, close, hints),
// FormLayout.cpp (controls and their places), Commands.cpp (the command table
// and the context menu), OpenMedia.cpp (the open queue, opening and closing),
// Transport.cpp, Adjustments.cpp, WindowModes.cpp, Keys.cpp (the keys of the
// video area and the control panel, after KeyTable.h), Settings.cpp,
// History.cpp, Dvd.cpp, Tools.cpp, ShellIntegration.cpp, Mpris.cpp (the
// media keys service) and SeekPreview.cpp (the picture over the seek bar).
//
// Everything here runs on the UI thread; the engine reports through signals
// delivered there.

#include "unicode/ProgramStateFile.h"

#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <utility>

class QAction;
class QDBusConnection;
class QDragEnterEvent;
class QDropEvent;
class QFont;
class QKeyEvent;
class QLabel;
class QMouseEvent;
class QMoveEvent;
class QMenu;
class QTimer;
class QToolButton;
class QWheelEvent;

namespace namido {

namespace media {
class MediaEngine;
class VideoWindow;
struct DvdTimecode;
struct MediaStreams;
} // namespace media

class BevelPanel;
struct KeyBinding;
class ScreenSaverInhibitor;
class TDSDecForm;
class SeekBar;
class SeekBarPreview;
class TTsumami;
class TwoColumnMenu;
class TMemIniFileW;

class TNamido1Form : public QWidget {
    Q_OBJECT
public:
    explicit TNamido1Form(QWidget* parent = nullptr);
    ~TNamido1Form() override;

    // A path handed over by a second copy of the program.
    void WMCopyData(const QString& path);
    // A second copy asked this window to come to the front.
    void BringToFront(const QByteArray& activationToken);

    // --- Components, named as designed -------------------------------------
    media::MediaEngine* FilterGraph1 = nullptr;
    media::VideoWindow* VideoWindow = nullptr;
    QWidget* HidePanel1 = nullptr;
    BevelPanel* PanelAll1 = nullptr;
    BevelPanel* Panel1 = nullptr;
    BevelPanel* Panel2 = nullptr;
    BevelPanel* ButtonsPanel1 = nullptr;
    BevelPanel* TsumamiPanel1 = nullptr;
    BevelPanel* DigiPanel1 = nullptr;
    SeekBar* DSTrackBar1 = nullptr;
    QLabel* DigiLabel1 = nullptr;

    QToolButton* SpeedButtonPlay1 = nullptr;
    QToolButton* SpeedButtonStop1 = nullptr;
    QToolButton* SpeedButtonLoop1 = nullptr;
    QToolButton* SpeedButtonSnap2 = nullptr;
    QToolButton* SpeedButtonOpen1 = nullptr;
    QToolButton* SpeedButtonParent1 = nullptr;
    QToolButton* SpeedButtonFullScreen1 = nullptr;
    QToolButton* SpeedButtonTopMost1 = nullptr;
    QToolButton* SpeedButton4 = nullptr;

    TTsumami* TsumamiVol1 = nullptr;
    TTsumami* TsumamiRate1 = nullptr;
    TTsumami* TsumamiContrast1 = nullptr;
    TTsumami* TsumamiBright1 = nullptr;
    TTsumami* TsumamiHue1 = nullptr;
    TTsumami* TsumamiSaturation1 = nullptr;

    QAction* ActionPlay1 = nullptr;
    QAction* ActionStop1 = nullptr;
    QAction* ActionFullScreeen1 = nullptr;
    QAction* ActionControl1 = nullptr;
    QAction* FileOpen1 = nullptr;
    QAction* ActionNextFile1 = nullptr;
    QAction* ActionPrevFile1 = nullptr;
    QAction* ActionLoop1 = nullptr;
    QAction* ActionReset1 = nullptr;
    QAction* ActionTopMost1 = nullptr;
    QAction* FileExit1 = nullptr;
    QAction* ActionSnap1 = nullptr;
    QAction* ActionSM1 = nullptr;
    QAction* ActionRelate1 = nullptr;
    QAction* ActionESC1 = nullptr;
    QAction* BrowseURL1 = nullptr;
    QAction* ActionParent1 = nullptr;
    QAction* ActionInfo1 = nullptr;
    QAction* ActionDVDPlay1 = nullptr;
    QAction* ActionDVDMenu1 = nullptr;
    QAction* ActionDVDPrev1 = nullptr;
    QAction* ActionDVDNext1 = nullptr;
    QAction* ActionPriority1 = nullptr;
    QAction* ActionResume1 = nullptr;

    TwoColumnMenu* PopupMenu1 = nullptr;
    QAction* MenuLoop1 = nullptr;
    QAction* MenuTopMost1 = nullptr;
    QAction* menuFont1 = nullptr;
    QMenu* DVDD1 = nullptr;
    QMenu* Chapters1 = nullptr;
    QMenu* Audio1 = nullptr;
    QMenu* Subtitles1 = nullptr;
    QMenu* SecondSubtitles1 = nullptr; // inside Subtitles1
    QAction* OpenSubtitle1 = nullptr;  // 字幕ファイルを開く, inside Subtitles1
    QMenu* Hist1 = nullptr;
    // h[1] .. h[30]; index 0 is unused so that item hK is h[K].
    std::array<QAction*, 31> h{};

    QTimer* OpenTimer1 = nullptr;

    // The address BrowseURL1 opens.
    static const char* const kHomePage;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    friend class FormTestAccess;
    friend class FormMpris;

    // FormLifecycle.cpp
    void FormCreate();
    void FormShow();
    void FormHide();
    bool FormCloseQuery();
    QString AppShowHint() const;
    void ShowDisplayHint(const QPoint& globalPos);
    void WireEngine();
    void WireDvdEvents();
    void WireInput();

    // FormLayout.cpp
    void CreateControls();
    void CreatePanels();
    void CreateButtons();
    void CreateKnobs();
    void CreateTimeDisplay();
    void SetTabOrder();
    void WireControls();

    // Commands.cpp
    void CreateCommands();
    void CreatePopupMenu();
    void FileExit1Execute();
    void BrowseURL1Execute();

    // OpenMedia.cpp
    void OpenTimer1Timer();
    void OpenFirstPendingFile();
    // subtitle: a subtitle file that came with the medium; empty for the one
    // beside it, if any.
    void OpenMedia(const QString& path, const QString& subtitle = QString());
    // A subtitle file that came alone: shown with the file that plays.
    void LoadSubtitleFile(const QString& path);
    void PrerollFirstPendingFile();
    void CloseMedia();
    void BeginOpening(); // FInOpenMedia set until EndOpening
    void EndOpening();
    void ResetRenderedGraph();
    void QueueFile(const QString& path); // the one way into FPendingFiles
    void LaunchInstance(const QString& path);
    void WMDropFiles(const QStringList& paths);
    void SpeedButtonOpen1Click();
    void FileOpen1Execute();
    void FileOpen1Accept(const QString& path);
    QString DialogStartFolder() const;
    void ReadContentInfo();
    void ApplyPriority();
    void ActionPriority1Execute();
    void FilterGraph1Activate();
    void BuildIdleMosaic();
    void FillPlayableExtensions();
    QString OpenDialogFilter() const;

    // Transport.cpp
    void ActionPlay1Execute();
    void ActionStop1Execute();
    void SpeedButtonLoop1Click();
    void ActionLoop1Execute();
    void FilterGraph1GraphComplete();
    void FilterGraph1GraphPaused();
    void DSTrackBar1Timer();
    void DSTrackBar1Change();
    void DSTrackBar1SetPos();
    void UpdateTimeDisplay();
    QString TimeDisplayText() const;
    static void SetAccessibleDescription(QWidget* control, const QString& description);
    void AnnounceSeekWhenLanded();
    void AnnounceLandedSeek();
    void AnnounceTimeDisplay();
    void Rewind();
    void Play();  // run, with the seek bar following
    void Pause(); // pause, the seek bar no longer following

    // Adjustments.cpp
    void TsumamiVol1Change();
    void TsumamiRate1Change();
    void TsumamiContrast1Change();
    void TsumamiBright1Change();
    void TsumamiHue1Change();
    void TsumamiSaturation1Change();
    void ApplyVolume();
    void ResetAdjustments();
    void ActionReset1Execute();

    // WindowModes.cpp
    bool InputEventFilter(QObject* watched, QEvent* event);
    void ActionFullScreeen1Execute();
    bool InFullScreen() const;
    void EnterFullScreen();
    void LeaveFullScreen();
    void PlacePanelInVideo();
    void ShowPointer();
    void KeepTimeDisplayLime();
    void SpeedButtonFullScreen1Click();
    void ActionControl1Execute();
    void ActionTopMost1Execute();
    void ApplyTopMost(bool onTop);
    void SpeedButtonTopMost1Click();
    void ActionESC1Execute();
    void VideoWindowMouseDown(QMouseEvent* event);
    void VideoWindowMouseMove(QMouseEvent* event);
    void HidePanel1MouseMove();
    void PanelAll1Resize();
    bool FormKeyDown(QKeyEvent* event);
    void PopupMenu1Popup();
    void menuFont1Click();
    void FontDialog1Apply(const QFont& font);
    void DigiPanel1Resize();
    void FilterGraph1GraphVideoSizeChanged(int width, int height);

    // Settings.cpp
    void LoadSettings();
    void ApplySettings(const TMemIniFileW& ini);
    void LoadWindowRectangle(const TMemIniFileW& ini);
    void FitFrame();
    void TakeRectangleDefaults();
    void SaveSettings();
    void LoadState();
    void SaveState();
    bool RunsFromFixedDisk() const;

    // History.cpp
    void ReloadHistory();
    void AddToHistory(const QString& path);
    void Hist1Click();
    void H1to10Click(QAction* item);

    // Dvd.cpp
    bool DvdControlAvailable() const;
    void DvdPause(); // freezes DVD playback before a seek; failures are ignored
    void DvdPlayForwards(double speed);
    void OpenDvd(const QString& path);
    void ResumeDvdTime();
    bool DvdPlayAtTime(int seconds);
    void DropDvdSeek();
    void FilterGraph1DVDTitleChange(unsigned title);
    void ShowDvdMenuState();
    void MoveDvdSeekBar();
    void FilterGraph1DVDChapterStart(unsigned chapter);
    void FilterGraph1DVDCurrentHMSFTime(const media::DvdTimecode& time);
    void FilterGraph1DVDDiscEjected();
    void FilterGraph1DVDDiscInserted();
    void FilterGraph1DVDErrorUnexpected();
    std::optional<QPointF> DvdPointerPoint(const QMouseEvent* event) const;
    void DvdSelectAtPointer(const QMouseEvent* event);
    void DvdActivateAtPointer(const QMouseEvent* event);
    void ActionDVDPlay1Execute();
    void ActionDVDMenu1Execute();
    void ActionDVDNext1Execute();
    void ActionDVDPrev1Execute();

    // Resume.cpp
    void ActionResume1Execute();
    std::optional<std::pair<QString, FileIdentity>> ResumeKey() const;
    std::optional<ResumePlace> RememberedPlace() const; // of the open medium, if any
    void RememberResumePlace();                         // CloseMedia: where the medium is left
    void ForgetResumePlace();                           // the medium played to its end
    qint64 ResumePosition() const;                      // OpenMedia: where the file was left
    void ShowResumedFile(qint64 position);              // OpenMedia: the file starts there
    void ResumeDvd();      // OpenDvd: the title and time the disc was left at
    void ResumeDvdTitle(); // a DVD time event: the title left plays

    // AbRepeat.cpp
    void AbRepeatKey(); // L: sets A, then B, then clears
    void ClearAbRepeat();
    void ShowRepeatMarks();
    void FilterGraph1RepeatEnded();

    // Chapters.cpp
    void CreateChapterMenu();
    void FilterGraph1ChaptersChanged();
    void Chapters1Popup();
    // -1: before the first, or none; `leeway` (100-ns units) early counts.
    qsizetype CurrentChapter(qint64 leeway = 0) const;
    void StepChapter(int step); // +1 the next chapter of the file, -1 the previous
    void SeekToChapter(qsizetype index);
    void SeekTo(qint64 position); // a seek of the window's own, the bar following
    QString ChapterHint() const;

    // FolderFiles.cpp
    void ActionNextFile1Execute();
    void ActionPrevFile1Execute();
    void OpenNeighbourFile(int step); // +1 the next file of the folder, -1 the previous

    // Tracks.cpp
    void CreateTrackMenus();
    void UpdateTrackMenus(); // PopupMenu1 opens: enabled with a medium open
    void Audio1Popup();
    void Subtitles1Popup();
    void SecondSubtitles1Popup();
    void ChooseAudio(int index);          // by menu or key; -1 none
    void ChooseSubtitle(int index);       // -1: none shown
    void ChooseSecondSubtitle(int index); // -1: no second line
    void ChooseAngle(int angle);          // a DVD title's, from 1
    void OpenSubtitle1Execute();
    TrackChoice SubtitleChoice(TrackKind kind, const media::MediaStreams& streams, int shown) const;
    void RememberTrackChoice(const TrackChoice& choice);
    void ApplyTrackChoices();  // OpenMedia: the choices kept for the file or its folder
    void StepAudioStream();    // the key: the next audio stream
    void StepSubtitleChoice(); // the key: the next subtitle choice, none among them

    // OnScreen.cpp
    // What a command did, written over the picture for a moment and told to
    // screen readers.
    void ShowOnPicture(const QString& text);

    // DvdKeys.cpp
    bool DvdMenuKeyDown(const QKeyEvent* event);

    // Keys.cpp
    void RunPanelKey(const KeyBinding& key);
    void KeySeekBy(const KeyBinding& key);
    void KeySeekToStart(const KeyBinding& key);
    void KeyDvdSeekTo(const KeyBinding& key, int seconds);
    void KeyFrameStep(const KeyBinding& key);
    void KeySoundDelay(const KeyBinding& key);
    void KeySubtitleDelay(const KeyBinding& key);
    void ShowSeekMessage(const KeyBinding& key, qint64 position);
    void KeySeekLanded();
    void ApplyRememberedDelays();
    void FollowSoundOutput();

    // Mpris.cpp
    void CreateMpris(const QDBusConnection& bus);

    // Tools.cpp
    void ActionSnap1Execute();
    void ActionSM1Execute();
    void ActionInfo1Execute();
    void CloseCodecWindow();
    void CollectCodecInfo();

    // ShellIntegration.cpp
    void ActionRelate1Execute();
    void ActionParent1Execute();

    // SeekPreview.cpp
    void CreateSeekPreview();
    void DSTrackBar1PointerRest(qint64 target, int x);
    void DSTrackBar1PointerLeave();
    void FilterGraph1PreviewReady(qint64 time, const QImage& picture);
    void HideSeekPreview();

    // --- State; the comment names the handlers that write each field --------
    QString FCurrentFile;   // OpenMedia, OpenDvd, CloseMedia
    int FRestoreLeft = 0;   // LoadSettings, FormCloseQuery
    int FRestoreTop = 0;    // LoadSettings, FormCloseQuery
    int FRestoreWidth = 0;  // LoadSettings, FormCloseQuery
    int FRestoreHeight = 0; // LoadSettings, FormCloseQuery
    QStringList FHistory;   // LoadSettings, ReloadHistory, AddToHistory, Hist1Click
    // Absolute paths that FileExistsW accepted, appended by QueueFile; taken
    // one medium at a time by OpenTimer1Timer.
    QStringList FPendingFiles;
    QStringList FPlayableExtensions; // FormCreate
    int FVideoWidth = 0;             // FilterGraph1GraphVideoSizeChanged, CloseMedia
    int FVideoHeight = 0;            // FilterGraph1GraphVideoSizeChanged, CloseMedia
    bool FOpening = false;           // OpenMedia, OpenDvd, CloseMedia
    QString FMediaTypeInfo;          // CollectCodecInfo (when its inspection lands)
    quint64 FInspection = 0;         // CollectCodecInfo: the inspection wanted
    QString FContentInfo;            // ReadContentInfo, CloseMedia
    int FDvdTime = 0;                // DVD events, DSTrackBar1Change, CloseMedia
    int FDvdTitleLength = 0;         // DVD events, CloseMedia
    unsigned FDvdTitle = 0;          // DVD events, CloseMedia
    unsigned FDvdChapter = 0;        // DVD events, CloseMedia
    unsigned FDvdChapterCount = 0;   // DVD events, CloseMedia
    bool FDvdSeekPending = false;    // DSTrackBar1Change, DVD events, CloseMedia
    bool FSeekToAnnounce = false;    // AnnounceSeekWhenLanded, AnnounceLandedSeek, CloseMedia
    // A key's seek or frame step on its way: the thumb follows, and for a step
    // the picture tells the frame, once it lands (KeySeekLanded).
    bool FKeySeekPending = false; // KeySeekBy, KeyFrameStep, KeySeekLanded, CloseMedia
    const KeyBinding* FFrameStepShown = nullptr; // KeyFrameStep, KeySeekLanded, CloseMedia
    // The sound output the engine's sound delay is that of.
    QString FSoundOutput; // ApplyRememberedDelays, FollowSoundOutput
    // The title and time a DVD was left at, until that title plays (ResumeDvd,
    // ResumeDvdTitle, CloseMedia), and the jumps asked for so far.
    std::optional<ResumePlace> FDvdResume;
    int FDvdResumeTries = 0;
    QString FOnPictureText; // ShowOnPicture: the text written last
    // The start of a part to repeat, set by L, until L sets its end (AbRepeatKey,
    // ClearAbRepeat, CloseMedia).
    std::optional<qint64> FRepeatA;
    QImage FIdleSource;                   // FormCreate
    QImage FIdleBitmap;                   // FormCreate, BuildIdleMosaic
    QWidget* FFullScreenWindow = nullptr; // EnterFullScreen
    QPoint FNormalPlace;                  // EnterFullScreen: where the window comes back
    QTimer* FPointerTimer = nullptr;      // hides the pointer over the video
    // Held from the activation of a graph to CloseMedia: no screen saver while a medium is open.
    ScreenSaverInhibitor* FScreenSaver = nullptr;
    QString FSettingsPath; // FormCreate
    // The settings file was there but could not be read at start: this run
    // keeps it as it is rather than overwrite it with the defaults.
    bool FSettingsUnread = false;
    // Whether the program's folder is on a fixed disk, where settings may be written.
    std::function<bool(const QString& folder)> FIsFixedDisk;
    // What the program remembers for itself beside the settings file (resume
    // places, track choices, delays): LoadState at start; the features that
    // remember change FState.state(); saved with the settings and at close.
    ProgramStateFile FState;
    QSize FOuterSizeToFit; // LoadWindowRectangle, until the frame is known
    // Top, left, width, height: keys the settings file lacked, whose defaults
    // wait for the window's first framed outer rectangle (TakeRectangleDefaults).
    std::array<bool, 4> FRectDefaultsPending{};
    // The program that LaunchInstance starts: this program itself.
    QString FProgramPath;
    // True while OpenMedia runs; the queue timer waits for it to finish.
    bool FInOpenMedia = false;
    // The codec window while it shows (ActionInfo1Execute).
    QPointer<TDSDecForm> FCodecForm;
    // CreateSeekPreview; it moves into the full-screen window with the bar,
    // and may go with that window.
    QPointer<SeekBarPreview> FSeekPreview;
    int FPreviewX = 0; // DSTrackBar1PointerRest: where the pointer rests
};

} // namespace namido
