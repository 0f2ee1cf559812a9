#include "controls/Tsumami.h"

#include "controls/TsumamiFace.h"
#include "controls/TsumamiPaint.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <optional>

namespace namido {
namespace {

const QSize kDesignSize(30, 31);
constexpr int kPageStep = 10;

// Where a key takes a knob at `position`, as the keys of a slider do;
// nothing for a key that does not turn it.
std::optional<int> keyTurnTarget(int key, int position) {
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Right:
        return position + 1;
    case Qt::Key_Down:
    case Qt::Key_Left:
        return position - 1;
    case Qt::Key_PageUp:
        return position + kPageStep;
    case Qt::Key_PageDown:
        return position - kPageStep;
    case Qt::Key_Home:
        return kTsumamiLowest;
    case Qt::Key_End:
        return kTsumamiHighest;
    default:
        return std::nullopt;
    }
}

} // namespace

TTsumami::TTsumami(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::SizeAllCursor);
    // Reached by Tab; a click starts a turn and leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
}

void TTsumami::setPosition(int value) {
    const bool changed = value != FPosition;
    FPosition = value;
    update();
    if (changed && QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, value);
        QAccessible::updateAccessibility(&event);
    }
}

void TTsumami::turnToPosition(int position) {
    setPosition(std::clamp(position, kTsumamiLowest, kTsumamiHighest));
    emit OnChange(this);
}

QSize TTsumami::sizeHint() const {
    return kDesignSize;
}

void TTsumami::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintTsumamiFace(painter, tsumamiFace(size(), FPosition), palette());
    // As the platform's own controls do, the mark shows once the keyboard
    // has moved the focus.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange))
        paintTsumamiFocusRing(painter, size());
}

void TTsumami::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The press only starts a turn: it is no click for anyone else.
    event->accept();
    beginTurn(event->globalPosition().toPoint());
}

void TTsumami::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click turns like any other press.
    mousePressEvent(event);
}

void TTsumami::mouseMoveEvent(QMouseEvent* event) {
    QWidget::mouseMoveEvent(event);
    FMovePoint = event->globalPosition().toPoint();
    if (!FTurning)
        return;
    event->accept();
    if (!(event->buttons() & Qt::LeftButton)) {
        // The release went to someone else.
        endTurn();
        return;
    }
    turnTo(FMovePoint);
}

void TTsumami::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Ends the turn; the release is no click either.
    event->accept();
    endTurn();
}

void TTsumami::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers held =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const std::optional<int> target = keyTurnTarget(event->key(), FPosition);
    if (!target || held != Qt::NoModifier || FTurning) {
        QWidget::keyPressEvent(event); // on to the window's own keys
        return;
    }
    event->accept();
    turnToPosition(*target);
}

void TTsumami::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    endTurnIfGrabLost();
}

void TTsumami::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    endTurnIfGrabLost();
}

void TTsumami::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    endTurn();
}

void TTsumami::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        endTurn();
}

bool TTsumami::event(QEvent* event) {
    // Another window became active: the mouse went with it.
    if (event->type() == QEvent::WindowDeactivate)
        endTurn();
    return QWidget::event(event);
}

void TTsumami::beginTurn(QPoint screenPoint) {
    setCursor(Qt::BlankCursor);
    grabMouse();
    // Moves without the button held must arrive too: they tell that the
    // release went elsewhere.
    setMouseTracking(true);
    FTurning = true;
    FPressPoint = screenPoint;
    FPressPosition = FPosition;
}

void TTsumami::turnTo(QPoint screenPoint) {
    // Right and up turn up, left and down turn down; the two axes add.
    turnToPosition((screenPoint.x() - FPressPoint.x()) + (FPressPoint.y() - screenPoint.y()) +
                   FPressPosition);
}

void TTsumami::endTurn() {
    if (!FTurning)
        return;
    if (mouseGrabber() == this)
        releaseMouse();
    FTurning = false;
    setMouseTracking(false);
    setCursor(Qt::SizeAllCursor);
}

void TTsumami::endTurnIfGrabLost() {
    if (FTurning && mouseGrabber() != this)
        endTurn();
}

} // namespace namido
