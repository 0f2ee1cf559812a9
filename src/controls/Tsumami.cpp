#include "controls/Tsumami.h"

#include "controls/TsumamiFace.h"
#include "controls/TsumamiPaint.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace namido {
namespace {

const QSize kDesignSize(30, 31);

} // namespace

TTsumami::TTsumami(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::SizeAllCursor);
}

void TTsumami::setPosition(int value) {
    FPosition = value;
    update();
}

QSize TTsumami::sizeHint() const {
    return kDesignSize;
}

void TTsumami::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintTsumamiFace(painter, tsumamiFace(size(), FPosition), palette());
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
    const int v =
        (screenPoint.x() - FPressPoint.x()) + (FPressPoint.y() - screenPoint.y()) + FPressPosition;
    setPosition(std::clamp(v, kTsumamiLowest, kTsumamiHighest));
    emit OnChange(this);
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
