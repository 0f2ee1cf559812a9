// Window modes and input: full screen, the control panel and its cover, always
// on top, Esc, the mouse on the video area, the keys (which Keys.cpp runs),
// the wheel, the context menu's checks, the window font and the video size.

#include "app/KeyTable.h"
#include "app/Namido1Form.h"
#include "controls/BevelPanel.h"
#include "controls/SeekBar.h"
#include "controls/Tsumami.h"
#include "controls/TwoColumnMenu.h"
#include "media/engine/MediaEngine.h"
#include "media/output/VideoWindow.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace namido {

bool TNamido1Form::InputEventFilter(QObject* watched, QEvent* event) {
    const bool onVideo = watched == VideoWindow;
    switch (event->type()) {
    case QEvent::ContextMenu:
        if (onVideo || watched == PanelAll1) {
            PopupMenu1->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
        break;
    case QEvent::MouseButtonPress:
        if (onVideo) {
            VideoWindowMouseDown(static_cast<QMouseEvent*>(event));
            return true;
        }
        break;
    case QEvent::MouseButtonDblClick:
        if (onVideo && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            ActionFullScreeen1->trigger();
            return true;
        }
        break;
    case QEvent::MouseMove:
        if (watched == HidePanel1) {
            HidePanel1MouseMove();
            return true;
        }
        // In full screen the panel lies inside the video area; a move over
        // the panel is no move over the video.
        if (onVideo &&
            !PanelAll1->geometry().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
            VideoWindowMouseMove(static_cast<QMouseEvent*>(event));
        break;
    case QEvent::Wheel:
        return true; // a wheel turn over the window changes nothing, over any of its controls
    case QEvent::Resize:
        if (onVideo)
            PlacePanelInVideo();
        break;
    case QEvent::Close:
        // Closing the full-screen window asks the main window to close.
        if (watched == FFullScreenWindow) {
            event->ignore();
            FileExit1->trigger();
            return true;
        }
        break;
    case QEvent::KeyPress:
        // While a DVD menu shows, the video area's arrows and Enter choose its buttons.
        if (onVideo && DvdMenuKeyDown(static_cast<QKeyEvent*>(event)))
            return true;
        // The focused seek bar moves its thumb with its own keys.
        if (watched == DSTrackBar1 &&
            SeekBar::isNavigationKey(static_cast<QKeyEvent*>(event)->key()))
            return false;
        if (onVideo || watched == DSTrackBar1)
            return FormKeyDown(static_cast<QKeyEvent*>(event));
        break;
    default:
        break;
    }
    return false;
}

void TNamido1Form::keyPressEvent(QKeyEvent* event) {
    if (!FormKeyDown(event))
        QWidget::keyPressEvent(event);
}

void TNamido1Form::mousePressEvent(QMouseEvent* event) {
    VideoWindowMouseDown(event);
}

void TNamido1Form::mouseMoveEvent(QMouseEvent* event) {
    VideoWindowMouseMove(event);
}

void TNamido1Form::wheelEvent(QWheelEvent* event) {
    event->accept();
}

bool TNamido1Form::InFullScreen() const {
    return FFullScreenWindow && VideoWindow->window() == FFullScreenWindow;
}

void TNamido1Form::ActionFullScreeen1Execute() {
    HideSeekPreview(); // the bar goes to another window
    ApplyTopMost(false);
    if (InFullScreen())
        LeaveFullScreen();
    else
        EnterFullScreen();
    if (!PanelAll1->isHidden())
        HidePanel1->show();
    HidePanel1->raise();
    ActionFullScreeen1->setChecked(InFullScreen());
    SpeedButtonFullScreen1->setChecked(ActionFullScreeen1->isChecked());
    ActionTopMost1Execute();
    if (InFullScreen()) {
        hide();
        return;
    }
    show();
    // Shown again, the window is placed anew: it goes back where it was.
    move(FNormalPlace);
}

// The video area leaves this window for a borderless window covering the
// monitor nearest to it, and the control panel lies along its bottom.
void TNamido1Form::EnterFullScreen() {
    if (!FFullScreenWindow) {
        FFullScreenWindow = new QWidget(this, Qt::Window | Qt::FramelessWindowHint);
        FFullScreenWindow->setObjectName(QStringLiteral("FullScreenWindow"));
        FFullScreenWindow->setWindowTitle(windowTitle());
        FFullScreenWindow->setAttribute(Qt::WA_DeleteOnClose, false);
        auto* layout = new QVBoxLayout(FFullScreenWindow);
        layout->setContentsMargins(0, 0, 0, 0);
        // Shortcuts act wherever the video is.
        FFullScreenWindow->addActions(actions());
        FFullScreenWindow->installEventFilter(this);
    }
    FNormalPlace = pos();
    QScreen* nearest = screen();
    FFullScreenWindow->setGeometry(nearest->geometry());
    FFullScreenWindow->layout()->addWidget(VideoWindow);
    PanelAll1->setParent(VideoWindow);
    SetTabOrder();
    PlacePanelInVideo();
    FFullScreenWindow->showFullScreen();
    FFullScreenWindow->activateWindow();
    VideoWindow->setFocus();
}

void TNamido1Form::LeaveFullScreen() {
    auto* rows = static_cast<QVBoxLayout*>(layout());
    rows->insertWidget(0, VideoWindow, 1);
    rows->insertWidget(1, PanelAll1);
    SetTabOrder();
    PanelAll1->setVisible(ActionControl1->isChecked());
    FFullScreenWindow->hide();
}

void TNamido1Form::PlacePanelInVideo() {
    if (PanelAll1->parentWidget() != VideoWindow)
        return;
    const int height = PanelAll1->sizeHint().height();
    PanelAll1->setGeometry(0, VideoWindow->height() - height, VideoWindow->width(), height);
    PanelAll1->setVisible(ActionControl1->isChecked());
}

void TNamido1Form::SpeedButtonFullScreen1Click() {
    ActionFullScreeen1->trigger();
}

// The panel's own shown state counts, not whether its window is on screen.
void TNamido1Form::ActionControl1Execute() {
    PanelAll1->setVisible(PanelAll1->isHidden());
    ActionControl1->setChecked(!PanelAll1->isHidden());
    HidePanel1->hide();
    SaveSettings();
}

void TNamido1Form::ActionTopMost1Execute() {
    const bool onTop = ActionTopMost1->isChecked();
    SpeedButtonTopMost1->setChecked(onTop);
    ApplyTopMost(onTop);
    MenuTopMost1->setChecked(onTop);
    SaveSettings();
}

// A window that has its native window only asks the window system to keep
// it on top. Changing the widget's flags instead would destroy and rebuild
// the native window, which is then unmapped for a moment and placed anew
// without knowing its frame, so the place saved at the close would be off by
// the frame.
void TNamido1Form::ApplyTopMost(bool onTop) {
    if (bool(windowFlags() & Qt::WindowStaysOnTopHint) == onTop)
        return;
    const Qt::WindowFlags flags = windowFlags() ^ Qt::WindowStaysOnTopHint;
    if (QWindow* native = windowHandle()) {
        overrideWindowFlags(flags);
        native->setFlags(flags);
        return;
    }
    setWindowFlags(flags);
}

void TNamido1Form::SpeedButtonTopMost1Click() {
    ActionTopMost1->trigger();
}

void TNamido1Form::ActionESC1Execute() {
    PopupMenu1->popup(frameGeometry().topLeft());
}

void TNamido1Form::VideoWindowMouseDown(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        DvdActivateAtPointer(event);
    if (event->button() == Qt::MiddleButton)
        ActionControl1->trigger();
}

void TNamido1Form::VideoWindowMouseMove(QMouseEvent* event) {
    HidePanel1->setVisible(!PanelAll1->isHidden() && FilterGraph1->isActive());
    ShowPointer();
    DvdSelectAtPointer(event);
}

// The pointer hides after a while without movement over the video.
void TNamido1Form::ShowPointer() {
    VideoWindow->unsetCursor();
    FPointerTimer->start();
}

void TNamido1Form::HidePanel1MouseMove() {
    HidePanel1->hide();
}

void TNamido1Form::PanelAll1Resize() {
    const QRect panel = PanelAll1->geometry();
    HidePanel1->setGeometry(panel.left(), panel.top(), std::max(panel.width(), 10),
                            std::max(panel.height(), 10));
}

// The keys of the video area and the control panel, as KeyTable.cpp lists
// them (Keys.cpp runs them). B, C, H, R, S and V step a knob: up without
// modifiers, down with Shift alone, and with any other modifiers, or a mouse
// button held, they change nothing. A step is one step of a turn, as with the
// mouse: the knob's change handler applies it at once.
bool TNamido1Form::FormKeyDown(QKeyEvent* event) {
    const KeyBinding* key = FindPanelKey(event->key(), event->modifiers());
    if (IsKnobLetter(event->key())) {
        if (key && QGuiApplication::mouseButtons() == Qt::NoButton)
            RunPanelKey(*key);
        if (event->key() == Qt::Key_R)
            TsumamiRate1->repaint();
        return true;
    }
    if (!key)
        return false;
    RunPanelKey(*key);
    return true;
}

void TNamido1Form::PopupMenu1Popup() {
    MenuTopMost1->setChecked(ActionTopMost1->isChecked());
    MenuLoop1->setChecked(ActionLoop1->isChecked());
}

void TNamido1Form::menuFont1Click() {
    const QFont previous = font();
    QFontDialog FontDialog1(previous, this);
    FontDialog1.setOption(QFontDialog::DontUseNativeDialog);
    // The dialog previews its font on the window through an Apply button.
    if (auto* buttons = FontDialog1.findChild<QDialogButtonBox*>()) {
        QPushButton* apply = buttons->addButton(QDialogButtonBox::Apply);
        connect(apply, &QPushButton::clicked, this,
                [&] { FontDialog1Apply(FontDialog1.currentFont()); });
    }
    setFont(FontDialog1.exec() == QDialog::Accepted ? FontDialog1.selectedFont() : previous);
    KeepTimeDisplayLime();
    SaveSettings();
}

void TNamido1Form::FontDialog1Apply(const QFont& chosen) {
    setFont(chosen);
    KeepTimeDisplayLime();
}

// The time display takes the window's font, always in lime.
void TNamido1Form::KeepTimeDisplayLime() {
    QPalette lime = DigiLabel1->palette();
    lime.setColor(QPalette::WindowText, QColor(0, 255, 0));
    DigiLabel1->setPalette(lime);
}

void TNamido1Form::DigiPanel1Resize() {
    DigiLabel1->setGeometry(5, 5, DigiPanel1->width() - 10, DigiPanel1->height() - 10);
}

void TNamido1Form::FilterGraph1GraphVideoSizeChanged(int width, int height) {
    FVideoWidth = quint16(width);
    FVideoHeight = quint16(height);
}

// A request to maximise the window switches to full screen instead. While
// always on top, the window comes back to the top whenever it is activated.
void TNamido1Form::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() &&
        ActionTopMost1->isChecked())
        raise();
    if (event->type() != QEvent::WindowStateChange || !(windowState() & Qt::WindowMaximized))
        return;
    setWindowState(windowState() & ~Qt::WindowMaximized);
    QMetaObject::invokeMethod(ActionFullScreeen1, &QAction::trigger, Qt::QueuedConnection);
}

} // namespace namido
