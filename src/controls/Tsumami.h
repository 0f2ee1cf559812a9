#pragma once

// A small round knob turned by dragging the mouse, with an integer position
// 0..100. It knows nothing of what it adjusts: it shows its position and
// reports every step of a mouse turn through OnChange.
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

    QSize sizeHint() const override;

signals:
    // Raised on every mouse move during a turn, also when the position stayed
    // the same (held at 0 or 100); never when the position is set from code.
    void OnChange(TTsumami* sender);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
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
