#pragma once

// A small round knob turned by dragging the mouse, with an integer position
// 0..100. It knows nothing of what it adjusts: it shows its position and
// reports every step of a turn through OnChange.
//
// It also turns from the keyboard once it has the focus (it takes the focus
// by Tab only, never by a click): the arrows step it by one, Page Up and Page
// Down by ten, Home and End take it to 0 and 100. Each key is one step of a
// turn and raises OnChange like a mouse move. While the focus was last moved
// with the keyboard, a dotted ring round the body marks the focused knob.
// Assistive technologies see it as a slider (TsumamiAccessible.h); every
// change of the position is announced to them.
//
// A right click passes to the parent's context menu, as for any widget. To let
// a right click on the knob open nothing at all, call
//     knob->setContextMenuPolicy(Qt::PreventContextMenu);
// Painting is double-buffered by Qt's backing store, so turning does not
// flicker. Mouse moves over the knob outside a turn are left to the parent;
// an event filter sees them all.

#include <QPoint>
#include <QWidget>

namespace namido {

class TTsumami : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Position READ Position WRITE setPosition)

public:
    explicit TTsumami(QWidget* parent = nullptr);

    int Position() const { return FPosition; }
    // Set from code: stored as given (not clamped), repainted, no OnChange. A
    // value outside 0..100 is drawn as the nearer end.
    void setPosition(int value);
    // True between the press that starts a turn and the end of that turn.
    bool Turning() const { return FTurning; }
    // One step of a turn that is not the mouse's (a key, a screen reader):
    // the position moves to `position`, held within 0..100, and OnChange is
    // raised as for a mouse move, also when the position stayed the same.
    void turnToPosition(int position);
    void turnBy(int steps) { turnToPosition(FPosition + steps); }

    QSize sizeHint() const override;

signals:
    // Raised on every mouse move during a turn and on every key turn, also
    // when the position stayed the same (held at 0 or 100); never when the
    // position is set from code.
    void OnChange(TTsumami* sender);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void beginTurn(QPoint screenPoint);
    void turnTo(QPoint screenPoint);
    void endTurn();
    // Ends a turn whose mouse grab was taken away, so the pointer never stays hidden.
    void endTurnIfGrabLost();

    QPoint FPressPoint;     // screen position of the press that began the turn
    QPoint FMovePoint;      // screen position at the latest move
    int FPressPosition = 0; // Position when the turn began
    int FPosition = 50;
    bool FTurning = false; // a mouse turn is in progress; the mouse is grabbed
};

} // namespace namido
