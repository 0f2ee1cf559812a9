// Turning the knob with the mouse and with the keyboard, in a shown window on
// the offscreen platform.
#include "controls/Tsumami.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace namido {
namespace {

// The knob panel around a knob: counts what reaches it past the knob.
class Panel : public QWidget {
public:
    // The handlers below do not ignore their events, so propagation stops here and each count is
    // exactly what the knob let through.
    int mousePresses = 0;
    int mouseReleases = 0;
    int contextMenus = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++mousePresses; }
    void mouseReleaseEvent(QMouseEvent*) override { ++mouseReleases; }
    void contextMenuEvent(QContextMenuEvent*) override { ++contextMenus; }
};

// One knob in a shown window, made anew for each test. The panel is declared before the knob
// pointer because the knob's initializer needs it as parent, and the parent deletes the knob.
class KnobInWindow {
public:
    Panel panel;
    TTsumami* knob;
    std::vector<int> changes; // Position at each OnChange

    KnobInWindow() : knob(new TTsumami(&panel)) {
        panel.resize(220, 60);
        knob->setGeometry(7, 2, 30, 31);
        // The position is read inside the signal, so the log also proves that the knob has its new
        // value by the time it reports.
        QObject::connect(knob, &TTsumami::OnChange, [this](TTsumami* sender) {
            EXPECT_EQ(sender, knob);
            changes.push_back(sender->Position());
        });
        panel.show();
        // Only a visible widget can grab the mouse, so a turn must not begin before the window is
        // up.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&panel));
    }
    // The mouse grabber is one for the whole application. A test that ends in mid-turn would
    // otherwise leave its grab to the next window.
    ~KnobInWindow() {
        if (QWidget* grabber = QWidget::mouseGrabber())
            grabber->releaseMouse();
    }

    // A screen point over the knob's centre, where the turns below begin.
    QPoint centre() const { return knob->mapToGlobal(QPoint(15, 16)); }

    // Delivers straight to the knob, past the window system, so stacking and grabs play no part in
    // where the event goes. As in Qt's own events, `held` is the state after the event: a press
    // includes its button, a release no longer does.
    void send(QEvent::Type type, QPoint screen, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(knob->mapFromGlobal(screen)), QPointF(screen), button, held,
                          Qt::NoModifier);
        QApplication::sendEvent(knob, &event);
    }
    void press(QPoint screen) {
        send(QEvent::MouseButtonPress, screen, Qt::LeftButton, Qt::LeftButton);
    }
    void moveTo(QPoint screen) { send(QEvent::MouseMove, screen, Qt::NoButton, Qt::LeftButton); }
    void release(QPoint screen) {
        send(QEvent::MouseButtonRelease, screen, Qt::LeftButton, Qt::NoButton);
    }

    void expectTurning() const {
        EXPECT_TRUE(knob->Turning());
        EXPECT_EQ(knob->cursor().shape(), Qt::BlankCursor);
        EXPECT_EQ(QWidget::mouseGrabber(), knob);
    }
    // Asks only that the knob is not the grabber, since another widget may rightly hold the mouse.
    void expectIdle() const {
        EXPECT_FALSE(knob->Turning());
        EXPECT_EQ(knob->cursor().shape(), Qt::SizeAllCursor);
        EXPECT_NE(QWidget::mouseGrabber(), knob);
    }
};

// An offset in pixels from the press point, y growing downwards, and the position it gives from a
// start at 50.
struct Drag {
    QPoint by;
    int expected;
};

// The position is the start plus x minus y: (10, -10) gives 50 + 10 + 10 = 70, and (30, 30)
// cancels out to 50. The cancelled drag and the one of no length still report once, though the
// value stays the same.
TEST(TsumamiTurn, RightAndUpTurnUpLeftAndDownTurnDown) {
    const Drag drags[] = {{{30, 0}, 80}, {{30, 30}, 50},  {{0, -30}, 80},   {{-30, 0}, 20},
                          {{0, 30}, 20}, {{10, -10}, 70}, {{-10, -10}, 50}, {{0, 0}, 50}};
    KnobInWindow w;
    for (const Drag& drag : drags) {
        w.knob->setPosition(50);
        w.changes.clear();
        w.press(w.centre());
        w.moveTo(w.centre() + drag.by);
        EXPECT_EQ(w.knob->Position(), drag.expected) << drag.by.x() << "," << drag.by.y();
        EXPECT_EQ(w.changes, std::vector<int>{drag.expected});
        w.release(w.centre() + drag.by);
    }
}

// From 40 the moves give 40 + 10, 40 + 5 and 40 + 5 + 20. Adding each offset to the current
// position instead would give 50, 55 and 80.
TEST(TsumamiTurn, EachMoveCountsFromWhereTheTurnBegan) {
    KnobInWindow w;
    w.knob->setPosition(40);
    w.press(w.centre());
    w.moveTo(w.centre() + QPoint(10, 0));
    w.moveTo(w.centre() + QPoint(5, 0));
    w.moveTo(w.centre() + QPoint(5, -20));
    EXPECT_EQ(w.changes, (std::vector<int>{50, 45, 65}));
    w.release(w.centre() + QPoint(5, -20));
}

// A new knob stands at 50, so 60 to the right would be 110 and is held at 100, and 60 to the left
// would be -10 and is held at 0. The overshoot is not stored up: the first move left of the start
// goes directly from 100 to 0.
TEST(TsumamiTurn, FarPastTheScreenEdgeStopsAtTheEndsAndStillReports) {
    KnobInWindow w;
    const QPoint c = w.centre();
    w.press(c);
    for (QPoint to : {c + QPoint(60, 0), c + QPoint(5000, 0), c + QPoint(100000, -100000),
                      c + QPoint(-60, 0), c + QPoint(-100000, 0), c + QPoint(0, 100000)})
        w.moveTo(to);
    EXPECT_EQ(w.changes, (std::vector<int>{100, 100, 100, 0, 0, 0}));
    w.release(c);
}

// The single entry, 50 + 7 = 57, shows that neither the release nor the later move without a
// button reports anything.
TEST(TsumamiTurn, TurnHidesThePointerAndHoldsTheMouseUntilRelease) {
    KnobInWindow w;
    w.expectIdle();
    w.press(w.centre());
    w.expectTurning();
    EXPECT_TRUE(w.changes.empty()); // the press alone changes nothing
    w.moveTo(w.centre() + QPoint(7, 0));
    w.release(w.centre() + QPoint(7, 0));
    w.expectIdle();
    // Moving afterwards turns nothing.
    w.send(QEvent::MouseMove, w.centre() + QPoint(30, 0), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(w.knob->Position(), 57);
    EXPECT_EQ(w.changes, std::vector<int>{57});
}

// Qt hands a mouse event that a widget ignores to its parent, so zero counts mean the knob
// accepted both the press and the release.
TEST(TsumamiTurn, PressAndReleaseAreNoClickForThePanel) {
    KnobInWindow w;
    w.press(w.centre());
    w.moveTo(w.centre() + QPoint(3, 0));
    w.release(w.centre() + QPoint(3, 0));
    EXPECT_EQ(w.panel.mousePresses, 0);
    EXPECT_EQ(w.panel.mouseReleases, 0);
}

TEST(TsumamiTurn, OtherButtonsStartNoTurn) {
    KnobInWindow w;
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        w.send(QEvent::MouseButtonPress, w.centre(), button, button);
        w.send(QEvent::MouseMove, w.centre() + QPoint(20, 0), Qt::NoButton, button);
        w.send(QEvent::MouseButtonRelease, w.centre() + QPoint(20, 0), button, Qt::NoButton);
        w.expectIdle();
    }
    EXPECT_EQ(w.knob->Position(), 50);
    EXPECT_TRUE(w.changes.empty());
}

// Qt sends a double-click event in place of the second press. A knob that heeded only plain
// presses would miss a turn begun quickly after a click.
TEST(TsumamiTurn, SecondPressOfADoubleClickStartsATurn) {
    KnobInWindow w;
    w.press(w.centre());
    w.release(w.centre());
    w.send(QEvent::MouseButtonDblClick, w.centre(), Qt::LeftButton, Qt::LeftButton);
    w.expectTurning();
    w.moveTo(w.centre() + QPoint(20, 0));
    EXPECT_EQ(w.changes, std::vector<int>{70});
    w.release(w.centre() + QPoint(20, 0));
    w.expectIdle();
}

// Only turning limits the value to 0..100; setPosition() keeps 150 and -20 as they are.
TEST(TsumamiTurn, PositionFromCodeIsKeptAsGivenAndReportsNothing) {
    KnobInWindow w;
    for (int value : {73, 150, -20, 0}) {
        w.knob->setPosition(value);
        EXPECT_EQ(w.knob->Position(), value);
    }
    EXPECT_TRUE(w.changes.empty());
}

// A turn from an out-of-range position starts from that value and lands in range.
TEST(TsumamiTurn, TurnFromAnOutOfRangePositionLandsInRange) {
    KnobInWindow w;
    w.knob->setPosition(150);
    w.press(w.centre());
    // 150 - 10 = 140, held at 100. Had the start been limited first, the result would be 90.
    w.moveTo(w.centre() + QPoint(-10, 0));
    EXPECT_EQ(w.changes, std::vector<int>{100});
    w.release(w.centre());
}

// `what` names the case in a failure message; `happen` is run while a turn is in progress.
struct LostGrab {
    const char* what;
    std::function<void(KnobInWindow&)> happen;
};

// The 4 pixel move gives 54, and that must remain the only entry: losing the mouse ends the turn
// without a further report and without going back to 50.
TEST(TsumamiTurn, TurnEndsWhenTheMouseIsTakenAway) {
    const LostGrab cases[] = {
        {"window hidden", [](KnobInWindow& w) { w.panel.hide(); }},
        {"knob hidden", [](KnobInWindow& w) { w.knob->hide(); }},
        {"knob disabled", [](KnobInWindow& w) { w.knob->setEnabled(false); }},
        {"window deactivated",
         [](KnobInWindow& w) {
             // Sent to the panel, because it is the window that loses activation; the knob has to
             // learn of it from there.
             QEvent deactivate(QEvent::WindowDeactivate);
             QApplication::sendEvent(&w.panel, &deactivate);
         }},
        {"another widget grabbed the mouse, pointer came back",
         [](KnobInWindow& w) {
             QWidget other(&w.panel);
             // A child added to a window already shown stays hidden until shown itself, and hidden
             // it could not grab.
             other.show();
             other.grabMouse();
             // Stands for the pointer coming back over the knob while the knob no longer holds the
             // grab.
             QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(w.centre()));
             QApplication::sendEvent(w.knob, &enter);
             other.releaseMouse();
         }},
        {"release went elsewhere, a move without the button arrives",
         [](KnobInWindow& w) {
             // Followed as part of the turn, this move would give 59; the held buttons must be
             // looked at before the offset.
             w.send(QEvent::MouseMove, w.centre() + QPoint(9, 0), Qt::NoButton, Qt::NoButton);
         }},
    };
    for (const LostGrab& c : cases) {
        SCOPED_TRACE(c.what);
        KnobInWindow w;
        w.press(w.centre());
        w.moveTo(w.centre() + QPoint(4, 0));
        c.happen(w);
        w.expectIdle();
        EXPECT_EQ(w.changes, std::vector<int>{54});
    }
}

TEST(TsumamiTurn, LeavingTheKnobDuringATurnKeepsTurning) {
    KnobInWindow w;
    w.press(w.centre());
    // A leave is normal in a turn: the knob is only 30 by 31 pixels, and the grab keeps bringing
    // the moves from outside it.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w.knob, &leave);
    w.expectTurning();
    w.release(w.centre());
}

// Through the window system: the grab brings moves far outside the window to
// the knob, and the release ends the turn.
TEST(TsumamiTurn, GrabbedMouseFollowsThePointerOutsideTheWindow) {
    KnobInWindow w;
    QWindow* window = w.panel.windowHandle();
    // The knob sits at (7, 2), so this is (22, 18) in the window. The events below are addressed
    // to the window, and Qt chooses the widget.
    const QPoint inWindow = w.knob->mapTo(&w.panel, QPoint(15, 16));
    QTest::mousePress(window, Qt::LeftButton, {}, inWindow);
    w.expectTurning();
    QTest::mouseMove(window, inWindow + QPoint(400, -20));
    QTest::mouseMove(window, inWindow + QPoint(-15, 0));
    // 50 + 400 + 20 is held at 100; then 50 - 15 = 35, again counted from the press.
    EXPECT_EQ(w.changes, (std::vector<int>{100, 35}));
    QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow + QPoint(-15, 0));
    w.expectIdle();
    EXPECT_EQ(w.panel.mousePresses, 0);
    EXPECT_EQ(w.panel.mouseReleases, 0);
}

// The main window gives its knobs an empty menu so a right click opens nothing.
TEST(TsumamiTurn, EmptyMenuKeepsTheRightClickFromThePanel) {
    KnobInWindow w;
    QContextMenuEvent first(QContextMenuEvent::Mouse, QPoint(15, 16), w.centre());
    QApplication::sendEvent(w.knob, &first);
    EXPECT_EQ(w.panel.contextMenus, 1);

    // With the default policy the knob passed the event on, hence the count of 1. This policy
    // keeps it from going to the parent, so the count stays.
    w.knob->setContextMenuPolicy(Qt::PreventContextMenu);
    QContextMenuEvent second(QContextMenuEvent::Mouse, QPoint(15, 16), w.centre());
    QApplication::sendEvent(w.knob, &second);
    EXPECT_EQ(w.panel.contextMenus, 1);
}

// ---- Turning with the keyboard ------------------------------------------------------

// The keys of a slider; each key is one step of a turn, reported as a mouse move is.
TEST(TsumamiKeys, ArrowsPagesHomeAndEndTurnTheFocusedKnob) {
    // Arrows step by 1 and pages by 10, held in range after the step: 95 + 10 gives 100, 4 - 10
    // gives 0, and 150 - 1 gives 100. Up at 100 still reports.
    const struct {
        Qt::Key key;
        int from;
        int to;
    } cases[] = {
        {Qt::Key_Up, 50, 51},     {Qt::Key_Right, 50, 51},   {Qt::Key_Down, 50, 49},
        {Qt::Key_Left, 50, 49},   {Qt::Key_PageUp, 50, 60},  {Qt::Key_PageDown, 50, 40},
        {Qt::Key_Home, 50, 0},    {Qt::Key_End, 50, 100},    {Qt::Key_Up, 100, 100},
        {Qt::Key_PageDown, 4, 0}, {Qt::Key_PageUp, 95, 100}, {Qt::Key_Down, 150, 100},
    };
    KnobInWindow w;
    w.knob->setFocus();
    for (const auto& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString() + " from " +
                     std::to_string(c.from));
        w.knob->setPosition(c.from);
        w.changes.clear();
        // Sends a press and a release; the one entry expected below means the release adds none.
        QTest::keyClick(w.knob, c.key);
        EXPECT_EQ(w.knob->Position(), c.to);
        EXPECT_EQ(w.changes, std::vector<int>{c.to});
    }
}

// Other keys, and the keys with Ctrl, Alt or Shift held, are the window's.
TEST(TsumamiKeys, OtherKeysGoOnToThePanel) {
    KnobInWindow w;
    w.knob->setFocus();
    w.knob->setPosition(50);
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_V, Qt::KeyboardModifiers()},
          std::pair{Qt::Key_Up, Qt::KeyboardModifiers(Qt::ControlModifier)},
          std::pair{Qt::Key_Up, Qt::KeyboardModifiers(Qt::AltModifier)},
          std::pair{Qt::Key_Up, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
        // Built by hand so that its accepted flag can be read afterwards. The panel has no key
        // handler and a plain QWidget ignores keys, so only the knob could have accepted it.
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(w.knob, &event);
        EXPECT_FALSE(event.isAccepted()) << QKeySequence(key | modifiers).toString().toStdString();
    }
    EXPECT_EQ(w.knob->Position(), 50);
    EXPECT_TRUE(w.changes.empty());
}

// Tab reaches the knob; a click turns it and leaves the focus where it was.
TEST(TsumamiKeys, TheFocusComesByTabNotByAClick) {
    KnobInWindow w;
    // Made after the knob, so it follows it in the default tab order, and Tab from here wraps
    // round to the knob.
    auto* before = new QWidget(&w.panel);
    before->setFocusPolicy(Qt::StrongFocus);
    before->show();
    before->setFocus();
    w.press(w.centre());
    w.release(w.centre());
    EXPECT_EQ(QApplication::focusWidget(), before);
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w.knob);
}

} // namespace
} // namespace namido
