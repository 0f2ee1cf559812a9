// Window modes and input: full screen, the control panel and its cover, always
// on top, Esc, the mouse on the video area, the knob keys, the wheel, the
// context menu's checks, the window font and the video size.

#include "app/BevelPanel.h"
#include "app/Namido1Form.h"
#include "app/SeekBar.h"
#include "app/TwoColumnMenu.h"
#include "controls/Tsumami.h"
#include "media/MediaEngine.h"
#include "media/VideoWindow.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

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
        if (onVideo)
            VideoWindowMouseDown(static_cast<QMouseEvent*>(event));
        break;
    case QEvent::MouseButtonDblClick:
        if (onVideo && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            ActionFullScreeen1->trigger();
            return true;
        }
        break;
    case QEvent::MouseMove:
        if (onVideo)
            VideoWindowMouseMove(static_cast<QMouseEvent*>(event));
        else if (watched == HidePanel1)
            HidePanel1MouseMove();
        break;
    case QEvent::Wheel:
        return onVideo; // a wheel turn over the video changes nothing
    case QEvent::KeyPress:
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

void TNamido1Form::ActionFullScreeen1Execute() {}

void TNamido1Form::SpeedButtonFullScreen1Click() {
    ActionFullScreeen1->trigger();
}

void TNamido1Form::ActionControl1Execute() {
    PanelAll1->setVisible(!PanelAll1->isVisible());
    ActionControl1->setChecked(PanelAll1->isVisible());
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

void TNamido1Form::ApplyTopMost(bool onTop) {
    if (bool(windowFlags() & Qt::WindowStaysOnTopHint) == onTop)
        return;
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (wasVisible)
        show();
}

void TNamido1Form::SpeedButtonTopMost1Click() {
    ActionTopMost1->trigger();
}

void TNamido1Form::ActionESC1Execute() {
    PopupMenu1->popup(frameGeometry().topLeft());
}

void TNamido1Form::VideoWindowMouseDown(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton)
        ActionControl1->trigger();
}

void TNamido1Form::VideoWindowMouseMove(QMouseEvent*) {
    HidePanel1->setVisible(PanelAll1->isVisible() && FilterGraph1->isActive());
}

void TNamido1Form::HidePanel1MouseMove() {
    HidePanel1->hide();
}

void TNamido1Form::PanelAll1Resize() {
    const QRect panel = PanelAll1->geometry();
    HidePanel1->setGeometry(panel.left(), panel.top(), std::max(panel.width(), 10),
                            std::max(panel.height(), 10));
}

// B, C, H, R, S and V step a knob: up without modifiers, down with Shift alone.
bool TNamido1Form::FormKeyDown(QKeyEvent* event) {
    TTsumami* knob = nullptr;
    switch (event->key()) {
    case Qt::Key_B:
        knob = TsumamiBright1;
        break;
    case Qt::Key_C:
        knob = TsumamiContrast1;
        break;
    case Qt::Key_H:
        knob = TsumamiHue1;
        break;
    case Qt::Key_R:
        knob = TsumamiRate1;
        break;
    case Qt::Key_S:
        knob = TsumamiSaturation1;
        break;
    case Qt::Key_V:
        knob = TsumamiVol1;
        break;
    default:
        return false;
    }
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool buttonHeld = QGuiApplication::mouseButtons() != Qt::NoButton;
    if (!buttonHeld && modifiers == Qt::NoModifier)
        knob->setPosition(std::min(knob->Position() + 1, 100));
    else if (!buttonHeld && modifiers == Qt::ShiftModifier)
        knob->setPosition(std::max(knob->Position() - 1, 0));
    if (knob == TsumamiRate1)
        TsumamiRate1->repaint();
    return true;
}

void TNamido1Form::PopupMenu1Popup() {
    MenuTopMost1->setChecked(ActionTopMost1->isChecked());
    MenuLoop1->setChecked(ActionLoop1->isChecked());
}

void TNamido1Form::menuFont1Click() {}

void TNamido1Form::FontDialog1Apply(const QFont&) {}

void TNamido1Form::DigiPanel1Resize() {
    DigiLabel1->setGeometry(5, 5, DigiPanel1->width() - 10, DigiPanel1->height() - 10);
}

void TNamido1Form::FilterGraph1GraphVideoSizeChanged(int width, int height) {
    FVideoWidth = quint16(width);
    FVideoHeight = quint16(height);
}

void TNamido1Form::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
}

} // namespace namido
