// The two-column popup menu on Qt's offscreen platform, filled with the entries of the
// main window's context menu.
#include "controls/TwoColumnMenu.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QStyleOptionMenuItem>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace namido {
namespace {

// The event is handed straight to the widget, past the window system and its choice of popup, so a
// position outside the widget still reaches it. A press reports its button as held, while a
// release and a move report none.
void sendMouse(QWidget* widget, QEvent::Type type, const QPoint& pos,
               Qt::MouseButton button = Qt::LeftButton) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease || type == QEvent::MouseMove
                                      ? Qt::NoButton
                                      : Qt::MouseButtons(button);
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Both events are handled before the call returns, so the caller can check the result on the next
// line. The widget must outlive the press, as the release goes to it even when the press has
// closed it.
void click(QWidget* widget, const QPoint& pos) {
    sendMouse(widget, QEvent::MouseButtonPress, pos);
    sendMouse(widget, QEvent::MouseButtonRelease, pos);
}

// Only the press is sent, with no release. Tests of access keys pass the letter as text too, as a
// real keyboard would; movement keys leave it empty.
void pressKey(QWidget* widget, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
}

// Pixels that differ between two grabs of the same size, as a region.
QRect changedArea(const QImage& a, const QImage& b) {
    // Starts null, and uniting with a null rectangle gives the other one, so equal images return
    // an empty area. Differences at (3,4) and (10,6) alone give the bounding box at (3,4), 8 wide
    // and 3 high.
    QRect changed;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
        }
    }
    return changed;
}

// One fixed pixel format for every grab, so that two pictures can be compared as a whole or pixel
// by pixel.
QImage grabOf(QWidget* widget) {
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The context menu of the main window: entries, shortcuts, checks, one disabled entry
// and two submenus, as the window builds it.
class ContextMenu : public ::testing::Test {
protected:
    // The order of the calls fixes the rows the tests use by number. What comes before
    // addColumnBreak() is column 0, the rest column 1, and separators count as rows: 4 + 1 + 4 + 1
    // + 1 = 11 on the left, 6 + 1 + 2 + 1 + 1 = 11 on the right. An entry added or moved here
    // shifts the numbers in the tests and in the table of key cases.
    void SetUp() override {
        play = entry("再生(&P)", "Ctrl+P");
        stop = entry("停止(&S)", "Ctrl+S");
        loop = entry("リピート(&L)");
        // This entry has no QAction shortcut, only the text to show for one, so the menu has to
        // take its "Ctrl+L" from the property.
        loop->setProperty(TwoColumnMenu::ShortcutTextProperty, "Ctrl+L");
        loop->setCheckable(true);
        menu.addMenu(&dvd);
        for (const char* caption : {"再生(&P)", "ルート(&R)", "次(&N)", "前(&P)"})
            dvdEntries.append(dvd.addAction(QString::fromUtf8(caption)));
        menu.addSeparator();
        open = entry("開く(&O)...", "Ctrl+O");
        menu.addMenu(&history);
        for (int i = 30; i >= 28; --i)
            history.addAction(QStringLiteral("/media/clip%1.mpg").arg(i));
        parent = entry("親フォルダを開く(&U)");
        info = entry("コーデックの情報(&I)...");
        // Grey at row 8 with a separator at row 9 below it, so one key step between rows 7 and 10
        // has to pass over two rows of different kinds.
        info->setEnabled(false);
        menu.addSeparator();
        exit = entry("閉じる(&X)");
        menu.addColumnBreak();
        control = entry("コントロール表示(&V)", "F10");
        control->setCheckable(true);
        control->setChecked(true);
        topMost = entry("常に最前面(&Z)");
        topMost->setCheckable(true);
        fullScreen = entry("フルスクリーン(&F)", "F11");
        priority = entry("優先度高(&T)");
        priority->setCheckable(true);
        // Shares the access key N with the snapshot entry below. It is the only letter used twice
        // in this menu, and the test of the shared key depends on the pair.
        font = entry("フォント(&N)...");
        relate = entry("関連づけ(&R)...");
        menu.addSeparator();
        snapMode = entry("スナップモード(&M)");
        snapMode->setCheckable(true);
        snapshot = entry("スナップショット(&N)", "Ctrl+C");
        menu.addSeparator();
        homePage = entry("作者ホームページ(&W)...");
    }

    // The menu is the parent and so the owner of the action, which is also how watchTriggers()
    // finds it. An empty shortcut string gives an empty key sequence, that is, no shortcut.
    QAction* entry(const char* caption, const char* shortcut = "") {
        auto* action = new QAction(QString::fromUtf8(caption), &menu);
        action->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
        menu.addAction(action);
        return action;
    }

    // Counts the entries' runs and notes whether the menu was still open at each.
    void watchTriggers() {
        // Call this after the entries exist and before the first input, since later entries are
        // not connected. The DVD entries belong to their own menu and are added by hand. The flag
        // is only ever or-ed, so one run with a menu still open stays on record through later
        // runs.
        for (QAction* action : menu.findChildren<QAction*>() + dvd.actions()) {
            QObject::connect(action, &QAction::triggered, [this, action] {
                triggered.append(action);
                openWhenTriggered |= menu.isVisible() || dvd.isVisible();
            });
        }
    }

    // In the menu's own coordinates, as sendMouse() expects; submenu entries need their own menu's
    // geometry instead.
    QPoint centreOf(QAction* action) const { return menu.actionGeometry(action).center(); }

    // Declared before the submenus, so it is destroyed after them: at the end of a test the menu
    // still exists while the submenus and their menu actions go away.
    TwoColumnMenu menu;
    QMenu dvd{QString::fromUtf8("DVD操作(&D)")};
    QMenu history{QString::fromUtf8("履歴(&H)")};
    QList<QAction*> dvdEntries;
    // Owned by the menu, not by the fixture; a test that deletes one must do so only once. Each
    // test gets a new fixture and so a new set.
    QAction *play, *stop, *loop, *open, *parent, *info, *exit;
    QAction *control, *topMost, *fullScreen, *priority, *font, *relate, *snapMode, *snapshot,
        *homePage;
    // In the order they ran, with repeats kept, so comparing the whole list also catches a second
    // or an unwanted run.
    QList<QAction*> triggered;
    bool openWhenTriggered = false;
};

// The actions are compared by address. A submenu stands in its column as its own menuAction(), not
// as a copy with the same text.
TEST_F(ContextMenu, ColumnsHoldTheirEntriesInOrder) {
    ASSERT_EQ(menu.columnCount(), 2);
    const QList<QAction*> first = menu.column(0);
    const QList<QAction*> second = menu.column(1);
    ASSERT_EQ(first.size(), 11);
    ASSERT_EQ(second.size(), 11);
    EXPECT_EQ(first.mid(0, 3), (QList<QAction*>{play, stop, loop}));
    EXPECT_EQ(first[3], dvd.menuAction());
    EXPECT_EQ(first[3]->text(), QString::fromUtf8("DVD操作(&D)"));
    EXPECT_TRUE(first[4]->isSeparator());
    EXPECT_EQ(first.mid(5, 4), (QList<QAction*>{open, history.menuAction(), parent, info}));
    EXPECT_TRUE(first[9]->isSeparator());
    EXPECT_EQ(first[10], exit);
    EXPECT_EQ(second.mid(0, 6),
              (QList<QAction*>{control, topMost, fullScreen, priority, font, relate}));
    EXPECT_TRUE(second[6]->isSeparator());
    EXPECT_EQ(second.mid(7, 2), (QList<QAction*>{snapMode, snapshot}));
    EXPECT_TRUE(second[9]->isSeparator());
    EXPECT_EQ(second[10], homePage);
}

TEST_F(ContextMenu, SecondColumnStandsRightOfTheBarAndRowsLineUp) {
    menu.popup(QPoint(20, 20));
    const QRect bar = menu.columnBarGeometry(1);
    // An empty bar would make the comparisons of edges below meaningless, so the test stops here.
    ASSERT_FALSE(bar.isEmpty());
    EXPECT_TRUE(menu.rect().contains(bar));
    for (QAction* action : menu.column(0))
        EXPECT_LE(menu.actionGeometry(action).right(), bar.left());
    for (QAction* action : menu.column(1))
        EXPECT_GE(menu.actionGeometry(action).left(), bar.right());
    // The bar runs from the top entries to the bottom ones.
    EXPECT_LE(bar.top(), menu.actionGeometry(play).top());
    // QRect's right() and bottom() are the last pixels inside, so equal edges here mean the bar
    // ends on the very row of pixels where the last entry does.
    EXPECT_GE(bar.bottom(), menu.actionGeometry(exit).bottom());
    // Both columns start at the same height and give every entry the same height.
    EXPECT_EQ(menu.actionGeometry(play).top(), menu.actionGeometry(control).top());
    // Separators are left out because the style may give them another height than text entries.
    for (QAction* action : menu.column(0) + menu.column(1)) {
        if (!action->isSeparator()) {
            EXPECT_EQ(menu.actionGeometry(action).height(), menu.actionGeometry(play).height());
        }
    }
}

// An action may sit in several widgets, so the same play, loop and DVD actions go into a plain
// QMenu and are measured in both. Only the separator is the reference's own; it is compared with
// row 4 of the first column.
TEST_F(ContextMenu, EntriesAreAsHighAsInTheStylesOwnMenu) {
    QMenu reference;
    reference.addAction(play);
    QAction* separator = reference.addSeparator();
    reference.addActions({loop, dvd.menuAction()});
    reference.popup(QPoint(20, 20));
    menu.popup(QPoint(20, 20));
    for (QAction* action : {play, loop, dvd.menuAction()})
        EXPECT_EQ(menu.actionGeometry(action).height(), reference.actionGeometry(action).height());
    EXPECT_EQ(menu.actionGeometry(menu.column(0)[4]).height(),
              reference.actionGeometry(separator).height());
}

TEST_F(ContextMenu, BarIsPaintedBetweenTheColumns) {
    menu.popup(QPoint(20, 20));
    const QImage image = grabOf(&menu);
    const QRect bar = menu.columnBarGeometry(1);
    // A set keeps each colour once. The row of pixels across the bar at half its height would give
    // a single colour on an empty panel, so two or more mean something is drawn.
    QSet<QRgb> colours;
    for (int x = bar.left(); x <= bar.right(); ++x)
        colours.insert(image.pixel(x, bar.center().y()));
    EXPECT_GT(colours.size(), 1); // a line across the plain panel
}

TEST_F(ContextMenu, AboutToShowRefreshesEntriesBeforeTheyAreLaidOutAndShown) {
    // Starts true, so that a signal that never comes fails the test just as one sent too late
    // does.
    bool visibleAtSignal = true;
    QObject::connect(&menu, &TwoColumnMenu::aboutToShow, [&] {
        visibleAtSignal = menu.isVisible();
        topMost->setChecked(true);
        relate->setText(QString::fromUtf8("関連づけ(&R)... とても長い項目の名前"));
    });
    // Taken before popup(), while the entry still has its short text. The handler makes the text
    // longer, so a menu laid out before the signal would keep about this width and fail the check
    // below.
    const int narrow = menu.sizeHint().width();
    menu.popup(QPoint(20, 20));
    EXPECT_FALSE(visibleAtSignal);
    EXPECT_TRUE(menu.isVisible());
    QStyleOptionMenuItem option;
    menu.initStyleOption(&option, topMost);
    EXPECT_TRUE(option.checked);
    EXPECT_GT(menu.width(), narrow);
    EXPECT_TRUE(menu.rect().contains(menu.actionGeometry(relate)));
}

// The flag is read inside the triggered handler, so it shows the order: the menu must be hidden
// before the command runs, not just by the time the click returns. The spy makes sure that closing
// is announced once.
TEST_F(ContextMenu, ClickClosesTheMenuThenRunsTheEntryOnce) {
    watchTriggers();
    QSignalSpy hidden(&menu, &TwoColumnMenu::aboutToHide);
    menu.popup(QPoint(20, 20));
    click(&menu, centreOf(fullScreen));
    EXPECT_EQ(triggered, QList<QAction*>{fullScreen});
    EXPECT_FALSE(openWhenTriggered);
    EXPECT_FALSE(menu.isVisible());
    EXPECT_EQ(hidden.count(), 1);
}

// A menu opened on a right button press gets the release of that same click. Here the release
// comes without a press of its own and lies on an entry, and still must not choose it.
TEST_F(ContextMenu, ReleaseOfTheOpeningClickChoosesNothing) {
    watchTriggers();
    menu.popup(QPoint(20, 20));
    sendMouse(&menu, QEvent::MouseButtonRelease, centreOf(play), Qt::RightButton);
    EXPECT_TRUE(triggered.isEmpty());
    EXPECT_TRUE(menu.isVisible());
}

TEST_F(ContextMenu, ClicksOnWhatIsNoChoiceKeepTheMenuOpen) {
    watchTriggers();
    menu.popup(QPoint(20, 20));
    const QRect bar = menu.columnBarGeometry(1);
    // A grey entry, the separator at row 4 and the bar between the columns. The same open menu
    // takes all three clicks, so each must leave it usable for the next.
    for (const QPoint& pos : {centreOf(info), centreOf(menu.column(0)[4]), bar.center()}) {
        click(&menu, pos);
        EXPECT_TRUE(menu.isVisible());
    }
    EXPECT_TRUE(triggered.isEmpty());
}

TEST_F(ContextMenu, ClickOutsideClosesWithoutChoosing) {
    watchTriggers();
    menu.popup(QPoint(100, 100));
    // The menu opens at (100, 100), so this point is about (80, 80) on the screen, outside the
    // menu. The press alone has to close it; no release follows.
    sendMouse(&menu, QEvent::MouseButtonPress, QPoint(-20, -20));
    EXPECT_FALSE(menu.isVisible());
    EXPECT_TRUE(triggered.isEmpty());
}

// The name becomes part of the test's name, so it must be unique and made of letters and digits.
// The keys are sent in order to a newly opened menu with nothing selected.
struct KeyCase {
    const char* name;
    QList<int> keys;
    int column; // where the selection ends
    int row;
};

// Gives the parameterised tests the same menu; every case is set up anew, so no selection carries
// over from one to the next.
class ContextMenuKeys : public ContextMenu, public ::testing::WithParamInterface<KeyCase> {};

// Worked from the table below: five times Down visits rows 0, 1, 2, 3 and 5, as 4 is a separator.
// For the nearest row, three times Up gives 10, 7 and 6, and Left wraps to column 1, where row 6
// is a separator; rows 5 and 7 are equally near and the upper one wins. That case uses Left
// because Right on a submenu entry opens the submenu.
TEST_P(ContextMenuKeys, MoveTheSelection) {
    menu.popup(QPoint(20, 20));
    for (int key : GetParam().keys)
        pressKey(&menu, key);
    EXPECT_EQ(menu.activeAction(), menu.column(GetParam().column)[GetParam().row]);
    EXPECT_TRUE(menu.isVisible());
}

// Rows: 0 play, 1 stop, 2 loop, 3 DVD, 4 -, 5 open, 6 history, 7 parent, 8 info (grey),
// 9 -, 10 exit | 0 control, 1 top-most, 2 full screen, 3 priority, 4 font, 5 relate,
// 6 -, 7 snap mode, 8 snapshot, 9 -, 10 home page.
INSTANTIATE_TEST_SUITE_P(
    TwoColumns, ContextMenuKeys,
    ::testing::Values(
        KeyCase{"DownStartsAtTheTop", {Qt::Key_Down}, 0, 0},
        KeyCase{"UpStartsAtTheBottom", {Qt::Key_Up}, 0, 10},
        KeyCase{"DownSkipsSeparators",
                {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down},
                0,
                5},
        KeyCase{"DownSkipsGreyEntries", {Qt::Key_Up, Qt::Key_Up, Qt::Key_Down}, 0, 10},
        KeyCase{"UpSkipsGreyEntries", {Qt::Key_Up, Qt::Key_Up}, 0, 7},
        KeyCase{"DownWrapsRound", {Qt::Key_Up, Qt::Key_Down}, 0, 0},
        KeyCase{"UpWrapsRound", {Qt::Key_Down, Qt::Key_Up}, 0, 10},
        KeyCase{"RightKeepsTheRow", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Right}, 1, 1},
        KeyCase{
            "SideStepTakesTheNearestRow", {Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Left}, 1, 5},
        KeyCase{"WrapsWithinTheSecondColumn", {Qt::Key_Down, Qt::Key_Right, Qt::Key_Up}, 1, 10},
        KeyCase{"LeftGoesBack", {Qt::Key_Up, Qt::Key_Right, Qt::Key_Left}, 0, 10},
        KeyCase{"RightFromTheLastColumnGoesToTheFirst",
                {Qt::Key_Down, Qt::Key_Right, Qt::Key_Right},
                0,
                0}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

// Two steps down reach the stop entry only from an empty selection. Getting it in all three rounds
// thus also shows that each popup() starts without the selection of the last one.
TEST_F(ContextMenu, EnterAndSpaceRunTheSelectedEntry) {
    watchTriggers();
    for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        menu.popup(QPoint(20, 20));
        pressKey(&menu, Qt::Key_Down);
        pressKey(&menu, Qt::Key_Down);
        pressKey(&menu, key);
        EXPECT_FALSE(menu.isVisible());
    }
    EXPECT_EQ(triggered, (QList<QAction*>{stop, stop, stop}));
    EXPECT_FALSE(openWhenTriggered);
}

TEST_F(ContextMenu, EscapeClosesAndExecReturns) {
    watchTriggers();
    // exec() blocks in its own event loop, so the key has to be queued before the call; it is sent
    // once that loop runs. Without a key that closes the menu, exec() would not come back.
    QTimer::singleShot(0, &menu, [this] { pressKey(&menu, Qt::Key_Escape); });
    menu.exec(QPoint(20, 20));
    EXPECT_FALSE(menu.isVisible());
    EXPECT_TRUE(triggered.isEmpty());
}

// The DVD submenu has entries with P as well, but only the letters of the menu that gets the key
// count, so P is unique here. The second round uses an entry that starts checked, to see its state
// change.
TEST_F(ContextMenu, UniqueAccessKeyRunsItsEntry) {
    watchTriggers();
    menu.popup(QPoint(20, 20));
    pressKey(&menu, Qt::Key_P, "p");
    EXPECT_EQ(triggered, QList<QAction*>{play});
    EXPECT_FALSE(menu.isVisible());
    menu.popup(QPoint(20, 20));
    pressKey(&menu, Qt::Key_V, "v");
    EXPECT_EQ(triggered, (QList<QAction*>{play, control}));
    EXPECT_FALSE(control->isChecked()); // the check toggles as the command runs
}

// The fonts entry is at row 4 and the snapshot entry at row 8, so the third press wraps back to
// the first match. Return then runs what the letter only selected.
TEST_F(ContextMenu, SharedAccessKeyCyclesAndChoosesNothing) {
    watchTriggers();
    menu.popup(QPoint(20, 20));
    pressKey(&menu, Qt::Key_N, "n");
    EXPECT_EQ(menu.activeAction(), font);
    pressKey(&menu, Qt::Key_N, "n");
    EXPECT_EQ(menu.activeAction(), snapshot);
    pressKey(&menu, Qt::Key_N, "n");
    EXPECT_EQ(menu.activeAction(), font);
    EXPECT_TRUE(triggered.isEmpty());
    pressKey(&menu, Qt::Key_Return);
    EXPECT_EQ(triggered, QList<QAction*>{font});
}

TEST_F(ContextMenu, GreyEntryCannotBeChosenByClickOrKey) {
    watchTriggers();
    menu.popup(QPoint(20, 20));
    click(&menu, centreOf(info));
    pressKey(&menu, Qt::Key_I, "i");
    EXPECT_TRUE(triggered.isEmpty());
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(menu.activeAction(), nullptr);
    // Enabled while the menu is still open: the key that did nothing a moment ago must now run the
    // entry, so the state has to be looked up at each key press.
    info->setEnabled(true);
    pressKey(&menu, Qt::Key_I, "i");
    EXPECT_EQ(triggered, QList<QAction*>{info});
}

TEST_F(ContextMenu, ClickOnSubmenuEntryOpensItBesideTheEntry) {
    menu.popup(QPoint(20, 20));
    click(&menu, centreOf(dvd.menuAction()));
    ASSERT_TRUE(dvd.isVisible());
    EXPECT_TRUE(menu.isVisible());
    // Moved by the menu's position into screen coordinates, to compare with the submenu's. The
    // checks allow 4 pixels for frames and overlap.
    const QRect entry = menu.actionGeometry(dvd.menuAction()).translated(menu.pos());
    EXPECT_GE(dvd.x(), entry.right() - 4);
    EXPECT_NEAR(dvd.actionGeometry(dvdEntries[0]).translated(dvd.pos()).top(), entry.top(), 4);
    // Opened by the mouse, the submenu has nothing selected; opened by a key, as in the next test,
    // it starts on its first entry.
    EXPECT_EQ(dvd.activeAction(), nullptr);
}

TEST_F(ContextMenu, KeysOpenSubmenuWithItsFirstEntryAndComeBack) {
    menu.popup(QPoint(20, 20));
    // Each key back is tried twice, after opening by access key and after opening with Right.
    // Right works the second time because coming back leaves the submenu's entry selected. The
    // last step closes the submenu again, so the next round starts from the main menu alone.
    for (int back : {Qt::Key_Escape, Qt::Key_Left}) {
        pressKey(&menu, Qt::Key_D, "d");
        ASSERT_TRUE(dvd.isVisible());
        EXPECT_EQ(dvd.activeAction(), dvdEntries[0]);
        pressKey(&dvd, back);
        EXPECT_FALSE(dvd.isVisible());
        EXPECT_TRUE(menu.isVisible());
        EXPECT_EQ(menu.activeAction(), dvd.menuAction());
        pressKey(&menu, Qt::Key_Right);
        ASSERT_TRUE(dvd.isVisible());
        pressKey(&dvd, back);
    }
}

TEST_F(ContextMenu, ChoiceInSubmenuClosesEverythingThenRuns) {
    watchTriggers();
    QSignalSpy hidden(&menu, &TwoColumnMenu::aboutToHide);
    menu.popup(QPoint(20, 20));
    pressKey(&menu, Qt::Key_D, "d");
    // The access key has already selected the first entry, so one step down lands on the second,
    // dvdEntries[1].
    pressKey(&dvd, Qt::Key_Down);
    pressKey(&dvd, Qt::Key_Return);
    EXPECT_EQ(triggered, QList<QAction*>{dvdEntries[1]});
    EXPECT_FALSE(openWhenTriggered);
    EXPECT_FALSE(dvd.isVisible());
    EXPECT_FALSE(menu.isVisible());
    EXPECT_EQ(hidden.count(), 1);
}

// Through the window system, as a real pointer: the press goes to the open submenu,
// the top popup, and must reach this menu's entry under it.
TEST_F(ContextMenu, ClickOnAnotherEntryWhileSubmenuIsOpenRunsIt) {
    watchTriggers();
    menu.popup(QPoint(20, 20));
    pressKey(&menu, Qt::Key_D, "d");
    ASSERT_TRUE(dvd.isVisible());
    // Makes sure that the submenu is the popup that gets the mouse first; otherwise the click
    // below would reach the menu directly and prove nothing.
    ASSERT_EQ(QApplication::activePopupWidget(), &dvd);
    QTest::mouseClick(menu.windowHandle(), Qt::LeftButton, {}, centreOf(stop));
    EXPECT_EQ(triggered, QList<QAction*>{stop});
    EXPECT_FALSE(openWhenTriggered);
    EXPECT_FALSE(menu.isVisible());
}

TEST_F(ContextMenu, ClickOutsideEveryMenuClosesThemAll) {
    watchTriggers();
    menu.popup(QPoint(20, 20));
    pressKey(&menu, Qt::Key_D, "d");
    ASSERT_TRUE(dvd.isVisible());
    // Left of the menu and below it. The submenu opens to the right, so the point is outside both.
    QTest::mouseClick(menu.windowHandle(), Qt::LeftButton, {}, QPoint(-10, menu.height() + 10));
    EXPECT_FALSE(dvd.isVisible());
    EXPECT_FALSE(menu.isVisible());
    EXPECT_TRUE(triggered.isEmpty());
}

TEST_F(ContextMenu, HoverOpensSubmenuAndMovingOnClosesIt) {
    menu.popup(QPoint(20, 20));
    sendMouse(&menu, QEvent::MouseMove, centreOf(history.menuAction()));
    EXPECT_EQ(menu.activeAction(), history.menuAction());
    // The entry is selected at once, but the submenu may open after a delay, so the test waits for
    // up to 5 seconds and goes on as soon as it shows.
    EXPECT_TRUE(QTest::qWaitFor([&] { return history.isVisible(); }, 5000));
    // The pointer passes over the submenu's owner column on its way elsewhere.
    sendMouse(&history, QEvent::MouseMove,
              history.mapFromGlobal(menu.mapToGlobal(centreOf(parent))));
    // The move was sent to the open submenu at a point outside it, mapped through screen
    // coordinates onto the parent folder entry. The main menu must select that entry right away,
    // while the submenu may close later.
    EXPECT_EQ(menu.activeAction(), parent);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !history.isVisible(); }, 5000));
    EXPECT_TRUE(menu.isVisible());
}

TEST_F(ContextMenu, ShortcutTextsAreShownAndIconsAreNot) {
    menu.popup(QPoint(20, 20));
    struct Case {
        QAction* action;
        const char* text;
    };
    // Caption and shortcut are joined by a tab, the form in which Qt styles set the shortcut
    // apart. The entries cover a real shortcut, one given only as a property, and none, where no
    // tab may be added.
    for (const Case& c :
         {Case{play, "再生(&P)\tCtrl+P"}, Case{loop, "リピート(&L)\tCtrl+L"},
          Case{control, "コントロール表示(&V)\tF10"}, Case{parent, "親フォルダを開く(&U)"}}) {
        QStyleOptionMenuItem option;
        menu.initStyleOption(&option, c.action);
        EXPECT_EQ(option.text, QString::fromUtf8(c.text));
        EXPECT_TRUE(option.icon.isNull());
    }
    // The picture from before the icon is set must equal the one after it, so neither the icon nor
    // room made for it may show.
    const QImage plain = grabOf(&menu);
    QPixmap red(16, 16);
    red.fill(Qt::red);
    play->setIcon(QIcon(red));
    EXPECT_EQ(grabOf(&menu), plain);
}

// The picture with the mark is taken first, then the check is removed. The changed pixels must
// exist and lie within that entry, so a shift in any other row would fail too.
TEST_F(ContextMenu, CheckMarkIsPaintedInItsEntry) {
    menu.popup(QPoint(20, 20));
    QStyleOptionMenuItem option;
    menu.initStyleOption(&option, control);
    EXPECT_TRUE(option.checked);
    EXPECT_EQ(option.checkType, QStyleOptionMenuItem::NonExclusive);
    const QImage checked = grabOf(&menu);
    control->setChecked(false);
    const QRect changed = changedArea(checked, grabOf(&menu));
    EXPECT_FALSE(changed.isEmpty());
    EXPECT_TRUE(menu.actionGeometry(control).contains(changed));
}

TEST_F(ContextMenu, StaysInsideTheScreenNearItsEdges) {
    const QRect area = menu.screen()->availableGeometry();
    for (const QPoint& pos : {area.bottomRight(), QPoint(area.right() - 5, area.top() + 5),
                              QPoint(area.left() + 5, area.bottom() - 5)}) {
        menu.popup(pos);
        EXPECT_TRUE(area.contains(menu.geometry())) << pos.x() << "," << pos.y();
        // Hidden before the next round, so each position is worked out by a fresh opening rather
        // than by moving an open menu.
        menu.hide();
    }
}

// The menu hears of a deleted entry only once the entry is no QAction any
// more: the column forgets it by its address alone.
TEST_F(ContextMenu, ADeletedEntryLeavesItsColumn) {
    const qsizetype before = menu.column(1).size();
    delete snapshot;
    // The menu was the parent, and the deleted action has already left its children, so nothing
    // deletes it twice. The pointer is cleared because the fixture still holds it. The later
    // popup() lays the column out again without the entry.
    snapshot = nullptr;
    EXPECT_EQ(menu.column(1).size(), before - 1);
    menu.popup(QPoint(20, 20));
    EXPECT_TRUE(menu.isVisible());
    menu.hide();
}

// The submenu is a child of the menu, so deleting the menu destroys it too while it is still on
// the screen. Nothing is checked afterwards: the test passes if the deletion runs through without
// a crash.
TEST(TwoColumnMenu, DeletedWithItsSubmenuOpen) {
    auto* menu = new TwoColumnMenu;
    auto* submenu = new QMenu(QString::fromUtf8("履歴(&H)"), menu);
    submenu->addAction(QStringLiteral("/media/clip.mpg"));
    menu->addMenu(submenu);
    menu->popup(QPoint(20, 20));
    pressKey(menu, Qt::Key_H, "h");
    ASSERT_TRUE(submenu->isVisible());
    delete menu;
}

TEST(TwoColumnMenu, SubmenuOpensLeftWhenNoRoomOnTheRight) {
    TwoColumnMenu menu;
    QMenu submenu(QString::fromUtf8("履歴(&H)"));
    submenu.addAction(QString::fromUtf8("/media/とても長いファイルの名前のクリップ.mpg"));
    menu.addMenu(&submenu);
    const QRect area = menu.screen()->availableGeometry();
    menu.popup(area.topRight());
    // The menu has one column and one entry, so whatever this first key selects, Down ends on that
    // entry and the last Right opens its submenu.
    pressKey(&menu, Qt::Key_Right);
    pressKey(&menu, Qt::Key_Down);
    pressKey(&menu, Qt::Key_Right);
    ASSERT_TRUE(submenu.isVisible());
    // The menu stands at the right edge of the screen, so the submenu must end at the menu's left
    // edge, give or take 4 pixels, and still fit on the screen.
    EXPECT_LE(submenu.geometry().right(), menu.geometry().left() + 4);
    EXPECT_TRUE(area.contains(submenu.geometry()));
}

// With NAMIDO_MENU_PICTURE set to a file name, saves a picture of the menu with its
// DVD submenu open, to look at.
TEST_F(ContextMenu, Picture) {
    const QString file = qEnvironmentVariable("NAMIDO_MENU_PICTURE");
    if (file.isEmpty())
        GTEST_SKIP() << "NAMIDO_MENU_PICTURE not set";
    menu.popup(QPoint(0, 0));
    // Down, Down and Right select the top-most entry in the second column, so the first picture
    // shows a highlight there.
    pressKey(&menu, Qt::Key_Down);
    pressKey(&menu, Qt::Key_Down);
    pressKey(&menu, Qt::Key_Right);
    QImage picture(menu.width() + 20, menu.height() + 20, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QPainter painter(&picture);
    painter.drawPixmap(10, 10, menu.grab());
    // The painter must let go of the image before it is saved; it is then used again for the
    // second picture.
    painter.end();
    ASSERT_TRUE(picture.save(file));
    // Right wraps from row 1 of the last column to row 1 of the first. Two steps down reach row 3,
    // the DVD entry, and the last Right opens it.
    pressKey(&menu, Qt::Key_Right);
    pressKey(&menu, Qt::Key_Down);
    pressKey(&menu, Qt::Key_Down);
    pressKey(&menu, Qt::Key_Right);
    ASSERT_TRUE(dvd.isVisible());
    // The menu opened at (0, 0), so the submenu's screen position is also its place beside the
    // menu; both are drawn 10 pixels in for the margin.
    QImage withSubmenu(dvd.geometry().right() + 20, menu.height() + 20, QImage::Format_RGB32);
    withSubmenu.fill(Qt::darkCyan);
    painter.begin(&withSubmenu);
    painter.drawPixmap(10, 10, menu.grab());
    painter.drawPixmap(dvd.pos() + QPoint(10, 10), dvd.grab());
    painter.end();
    // The second picture gets its own name: menu.png is followed by menu-submenu.png.
    ASSERT_TRUE(withSubmenu.save(QString(file).replace(".png", "-submenu.png")));
}

} // namespace
} // namespace namido
