/*
 * Shows a popup menu whose entries stand in columns side by side, drawn piece by piece through the
 * current style. Entries are plain QActions; any change to them rebuilds one cached layout, which
 * painting, hit testing and navigation all read. Mouse and keyboard both go through the current
 * entry and end in activate or openSubmenu. Submenus are separate QMenus, steered through an event
 * filter and their aboutToHide signal. Every way of closing passes through hideEvent, which resets
 * the state and ends a running exec.
 */
#include "controls/TwoColumnMenu.h"

#include "controls/TwoColumnMenuAccessible.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionMenuItem>

#include <climits>

namespace namido {

namespace {

// Where a popup of `size` goes for a wanted top-left corner: flipped to the left of or
// above the point when it would cross the right or bottom edge, as a native menu is, and
// then pushed inside the screen's free area.
QPoint placeInside(const QRect& area, QPoint pos, const QSize& size) {
    // QRect::right() is left + width - 1, so the first pixel outside is right() + 1. In an area
    // 1920 wide from 0, a popup 200 wide wanted at x 1900 would end at 2100, so it flips to 1700.
    if (pos.x() + size.width() > area.right() + 1)
        pos.rx() -= size.width();
    if (pos.y() + size.height() > area.bottom() + 1)
        pos.ry() -= size.height();
    // The outer qMax decides last: a popup larger than the area keeps its left edge on the screen
    // and runs over on the right. The next line does the same for the top edge.
    pos.setX(qMax(area.left(), qMin(pos.x(), area.right() + 1 - size.width())));
    pos.setY(qMax(area.top(), qMin(pos.y(), area.bottom() + 1 - size.height())));
    return pos;
}

QRect availableAround(const QPoint& globalPos, const QWidget* fallback) {
    // A point that lies on no screen gives null here; the screen of the fallback widget is used
    // then.
    QScreen* screen = QGuiApplication::screenAt(globalPos);
    if (!screen)
        screen = fallback->screen();
    return screen->availableGeometry();
}

int accessKeyOf(const QAction* action) {
    // The mnemonic of "&Open" is Alt+O; key() drops the Alt, which leaves a value that compares
    // directly with QKeyEvent::key(). An entry without a mnemonic gives 0.
    const QKeySequence mnemonic = QKeySequence::mnemonic(TwoColumnMenu::captionOf(action));
    return mnemonic.isEmpty() ? 0 : int(mnemonic[0].key());
}

// Returns null when the submenu has nothing to select; openSubmenu passes that on to
// setActiveAction, which then leaves no entry active.
QAction* firstSelectableOf(const QMenu* menu) {
    for (QAction* action : menu->actions()) {
        if (action->isVisible() && action->isEnabled() && !action->isSeparator())
            return action;
    }
    return nullptr;
}

// Tells screen readers that the menu opened or closed.
void notifyAccessibility(TwoColumnMenu* menu, QAccessible::Event type) {
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(menu, type);
    QAccessible::updateAccessibility(&event);
}

} // namespace

QString TwoColumnMenu::shortcutTextOf(const QAction* action) {
    // The property wins over the real shortcut as soon as it is set, even to an empty string,
    // which makes the entry show no shortcut text at all.
    const QVariant shown = action->property(ShortcutTextProperty);
    if (shown.isValid())
        return shown.toString();
    return action->shortcut().toString(QKeySequence::NativeText);
}

QString TwoColumnMenu::captionOf(const QAction* action) {
    const QString text = action->text();
    // Without a tab indexOf gives -1, and left(-1) returns the whole text.
    return text.left(text.indexOf(u'\t'));
}

TwoColumnMenu::TwoColumnMenu(QWidget* parent) : QWidget(parent, Qt::Popup) {
    setAttribute(Qt::WA_X11NetWmWindowTypePopupMenu);
    // Without tracking, moves would arrive only while a button is held, and the selection could
    // not follow the pointer.
    setMouseTracking(true);
    // A menu keeps the system's menu font and colours whatever its owner window uses.
    setFont(QApplication::font("QMenu"));
    setPalette(QApplication::palette("QMenu"));
    // Single shot: each start replaces the wait in progress, so only the entry on which the
    // pointer finally rests counts.
    m_submenuTimer.setSingleShot(true);
    connect(&m_submenuTimer, &QTimer::timeout, this, &TwoColumnMenu::followHoveredSubmenu);
}

// Children of this widget (the separators, often the submenus) are destroyed after it:
// their signals must not reach it then.
TwoColumnMenu::~TwoColumnMenu() {
    for (QAction* action : entries()) {
        disconnect(action, nullptr, this, nullptr);
        if (QMenu* submenu = action->menu())
            disconnect(submenu, nullptr, this, nullptr);
    }
}

// Appends to the last column, so m_columns must hold at least one. A submenu has to be attached to
// the action beforehand, because its event filter and signal are hooked up only here.
void TwoColumnMenu::addAction(QAction* action) {
    m_columns.last().append(action);
    connect(action, &QAction::changed, this, &TwoColumnMenu::onActionChanged);
    connect(action, &QObject::destroyed, this, &TwoColumnMenu::forgetAction);
    if (QMenu* submenu = action->menu()) {
        submenu->installEventFilter(this);
        connect(submenu, &QMenu::aboutToHide, this, &TwoColumnMenu::onSubmenuAboutToHide);
    }
    relayout();
}

QAction* TwoColumnMenu::addSeparator() {
    // The separator is a child of the menu and is destroyed with it.
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    addAction(separator);
    return separator;
}

QAction* TwoColumnMenu::addMenu(QMenu* submenu) {
    // A submenu is listed through its menuAction, whose menu() leads back to it; that is how the
    // other methods recognise a submenu entry.
    addAction(submenu->menuAction());
    return submenu->menuAction();
}

void TwoColumnMenu::addColumnBreak() {
    // Entries added from now on go to the new column, since addAction always appends to the last
    // one.
    m_columns.append(QList<QAction*>());
    relayout();
}

void TwoColumnMenu::popup(const QPoint& globalPos) {
    // Hiding first lets hideEvent close an open submenu and emit aboutToHide before the menu is
    // shown afresh.
    if (isVisible())
        hide();
    m_current = nullptr;
    m_pressed = false;
    if (QScreen* target = QGuiApplication::screenAt(globalPos))
        setScreen(target);
    // Emitted before the layout and the placement, so that entries changed by a handler count
    // towards the size from which the position is worked out.
    emit aboutToShow();
    relayout();
    setGeometry(QRect(placeInside(availableAround(globalPos, this), globalPos, m_layout.size),
                      m_layout.size));
    show();
    notifyAccessibility(this, QAccessible::PopupMenuStart);
}

void TwoColumnMenu::exec(const QPoint& globalPos) {
    QEventLoop loop;
    m_loop = &loop;
    popup(globalPos);
    // If the menu is already closed again, no hideEvent is left to come that would end the loop,
    // so it must not be entered.
    if (isVisible())
        loop.exec();
    // The loop lives on this stack frame; the pointer must not outlast it.
    m_loop = nullptr;
}

QList<QAction*> TwoColumnMenu::column(int index) const {
    return m_columns.value(index);
}

QRect TwoColumnMenu::actionGeometry(const QAction* action) const {
    // An action without a cell, such as a hidden one, yields an empty rectangle. Painting and
    // isSelectable rely on this to pass over it.
    return m_layout.rects.value(action);
}

QRect TwoColumnMenu::columnBarGeometry(int index) const {
    // Bar 0 stands to the left of column 1, hence index - 1. Column 0 has no bar and yields an
    // empty rectangle.
    return m_layout.bars.value(index - 1);
}

QSize TwoColumnMenu::sizeHint() const {
    return computeLayout().size;
}

// ---- Layout -------------------------------------------------------------------------

void TwoColumnMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
    option->initFrom(this);
    option->palette = palette();
    // Clears what initFrom took from the widget, so that an entry's look depends only on the flags
    // set below.
    option->state = QStyle::State_None;
    if (window()->isActiveWindow())
        option->state |= QStyle::State_Active;
    if (isEnabled() && action->isEnabled())
        option->state |= QStyle::State_Enabled;
    else
        option->palette.setCurrentColorGroup(QPalette::Disabled);
    if (action == m_current)
        option->state |=
            QStyle::State_Selected | (m_pressed ? QStyle::State_Sunken : QStyle::State_None);
    // Attributes set on the action's own font win; the rest come from the menu's font.
    option->font = action->font().resolve(font());
    option->fontMetrics = QFontMetrics(option->font);
    option->menuHasCheckableItems = m_layout.hasCheckable;
    option->checkType = action->isCheckable() ? QStyleOptionMenuItem::NonExclusive
                                              : QStyleOptionMenuItem::NotCheckable;
    option->checked = action->isCheckable() && action->isChecked();
    if (action->menu())
        option->menuItemType = QStyleOptionMenuItem::SubMenu;
    else if (action->isSeparator())
        option->menuItemType = QStyleOptionMenuItem::Separator;
    else
        option->menuItemType = QStyleOptionMenuItem::Normal;
    option->icon = QIcon();
    option->maxIconWidth = 0;
    option->text = captionOf(action);
    const QString shortcut = shortcutTextOf(action);
    // Menu styles take the part after the tab as the shortcut and draw it in a column of its own.
    if (!action->isSeparator() && !shortcut.isEmpty())
        option->text += u'\t' + shortcut;
    // This reads the stored layout, which is still the previous one while a new one is being
    // computed. For that reason entrySize overwrites this value and menuHasCheckableItems.
    option->reservedShortcutWidth = m_layout.shortcutWidths.value(columnOf(action));
    option->menuRect = rect();
}

// The size the style gives an entry, without the room for shortcut texts, which is
// added once per column (as QMenu does).
QSize TwoColumnMenu::entrySize(const QAction* action, bool hasCheckable) const {
    QStyleOptionMenuItem option;
    initStyleOption(&option, action);
    option.menuHasCheckableItems = hasCheckable;
    option.reservedShortcutWidth = 0;
    QSize contents(2, 2);
    if (!action->isSeparator()) {
        const QFontMetrics& metrics = option.fontMetrics;
        // With TextShowMnemonic the ampersand of "&Open" is not measured as a character.
        const int flags = Qt::TextSingleLine | Qt::TextShowMnemonic;
        contents.setWidth(metrics.boundingRect(QRect(), flags, captionOf(action)).width());
        // An entry with a smaller font of its own still gets at least the height of the menu's
        // font.
        contents.setHeight(qMax(metrics.height(), fontMetrics().height()));
    }
    return style()->sizeFromContents(QStyle::CT_MenuItem, &option, contents, this);
}

int TwoColumnMenu::shortcutWidth(const QList<QAction*>& column) const {
    int widest = 0;
    for (const QAction* action : column) {
        if (action->isVisible() && !action->isSeparator())
            widest = qMax(widest, fontMetrics().horizontalAdvance(shortcutTextOf(action)));
    }
    return widest;
}

TwoColumnMenu::Layout TwoColumnMenu::computeLayout() const {
    const QStyle* s = style();
    const int frame = s->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, this);
    const int hmargin = s->pixelMetric(QStyle::PM_MenuHMargin, nullptr, this);
    const int vmargin = s->pixelMetric(QStyle::PM_MenuVMargin, nullptr, this);
    QStyleOptionMenuItem barOption;
    barOption.initFrom(this);
    barOption.menuItemType = QStyleOptionMenuItem::Separator;
    // The bar between columns is a separator turned upright, so the height the style gives a
    // separator becomes the bar's width.
    const int barWidth =
        s->sizeFromContents(QStyle::CT_MenuItem, &barOption, {2, 2}, this).height();

    Layout layout;
    for (const auto& column : m_columns) {
        // One checkable entry anywhere, even a hidden one, makes the style reserve room for check
        // marks in all columns.
        for (const QAction* action : column)
            layout.hasCheckable = layout.hasCheckable || action->isCheckable();
    }
    int x = frame + hmargin;
    int bottom = frame + vmargin;
    for (int c = 0; c < m_columns.size(); ++c) {
        if (c > 0) {
            // The height stays 0 until all columns are measured; it is filled in at the end. With
            // frame 1, no margin, columns 100 and 80 wide and a bar of 7, the columns start at x 1
            // and 108, the bar at 101, and the menu is 189 wide.
            layout.bars.append(QRect(x, frame, barWidth, 0));
            x += barWidth;
        }
        const QList<QAction*>& column = m_columns[c];
        layout.shortcutWidths.append(shortcutWidth(column));
        QList<QPair<const QAction*, QSize>> sizes;
        int width = 0;
        for (const QAction* action : column) {
            if (!action->isVisible())
                continue;
            sizes.append({action, entrySize(action, layout.hasCheckable)});
            width = qMax(width, sizes.last().second.width());
        }
        // The widest shortcut is added once to the widest caption, though they may belong to
        // different entries. This keeps captions and shortcuts from overlapping in any row.
        width += layout.shortcutWidths.last();
        int y = frame + vmargin;
        for (const auto& [action, size] : sizes) {
            layout.rects.insert(action, QRect(x, y, width, size.height()));
            y += size.height();
        }
        bottom = qMax(bottom, y);
        x += width;
    }
    layout.size = QSize(x + hmargin + frame, bottom + vmargin + frame);
    for (QRect& bar : layout.bars)
        bar.setHeight(layout.size.height() - 2 * frame);
    return layout;
}

void TwoColumnMenu::relayout() {
    m_layout = computeLayout();
    resize(m_layout.size);
    update();
}

void TwoColumnMenu::onActionChanged() {
    // An entry that was just hidden or disabled must not stay current, or it would be painted as
    // selected.
    if (m_current && !isSelectable(m_current))
        m_current = nullptr;
    relayout();
}

// By now the action's QAction part is destroyed: only its address is compared.
void TwoColumnMenu::forgetAction(QObject* action) {
    const void* gone = action;
    for (auto& column : m_columns)
        column.removeIf(
            [gone](const QAction* entry) { return static_cast<const void*>(entry) == gone; });
    relayout();
}

void TwoColumnMenu::changeEvent(QEvent* event) {
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
        relayout();
    QWidget::changeEvent(event);
}

// ---- Painting -----------------------------------------------------------------------

void TwoColumnMenu::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOptionMenuItem panel;
    panel.initFrom(this);
    panel.state = QStyle::State_None;
    panel.checkType = QStyleOptionMenuItem::NotCheckable;
    style()->drawPrimitive(QStyle::PE_PanelMenu, &panel, &painter, this);

    // Starts as the whole menu and loses each entry's rectangle; what remains is painted as empty
    // area, so the entries are not painted over.
    QRegion empty(rect());
    for (const auto& column : m_columns) {
        for (const QAction* action : column) {
            const QRect r = actionGeometry(action);
            if (r.isEmpty())
                continue;
            empty -= r;
            QStyleOptionMenuItem option;
            initStyleOption(&option, action);
            option.rect = r;
            painter.setClipRect(r);
            style()->drawControl(QStyle::CE_MenuItem, &option, &painter, this);
        }
    }
    painter.setClipRegion(empty);
    panel.menuItemType = QStyleOptionMenuItem::EmptyArea;
    panel.rect = panel.menuRect = rect();
    style()->drawControl(QStyle::CE_MenuEmptyArea, &panel, &painter, this);
    painter.setClipping(false);
    for (const QRect& bar : m_layout.bars)
        paintColumnBar(painter, bar);
    paintFrame(painter);
}

// The bar is the style's own menu separator turned upright, so it matches the
// separators between entries.
void TwoColumnMenu::paintColumnBar(QPainter& painter, const QRect& bar) const {
    QStyleOptionMenuItem option;
    option.initFrom(this);
    option.menuItemType = QStyleOptionMenuItem::Separator;
    option.checkType = QStyleOptionMenuItem::NotCheckable;
    option.rect = option.menuRect = QRect(0, 0, bar.height(), bar.width());
    painter.save();
    // After the quarter turn clockwise local x runs down the screen and local y runs to the left,
    // so the origin has to be the bar's top right corner. A bar at x 101 and 7 wide starts at 108
    // and fills back to 101.
    painter.translate(bar.right() + 1, bar.top());
    painter.rotate(90);
    style()->drawControl(QStyle::CE_MenuItem, &option, &painter, this);
    painter.restore();
}

void TwoColumnMenu::paintFrame(QPainter& painter) const {
    const int width = style()->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, this);
    if (width <= 0)
        return;
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.rect = rect();
    frame.state = QStyle::State_None;
    frame.lineWidth = width;
    frame.midLineWidth = 0;
    style()->drawPrimitive(QStyle::PE_FrameMenu, &frame, &painter, this);
}

// ---- Entries and navigation ---------------------------------------------------------

bool TwoColumnMenu::isSelectable(const QAction* action) const {
    return action && action->isVisible() && action->isEnabled() && !action->isSeparator() &&
           !actionGeometry(action).isEmpty();
}

int TwoColumnMenu::columnOf(const QAction* action) const {
    for (int c = 0; c < m_columns.size(); ++c) {
        if (m_columns[c].contains(action))
            return c;
    }
    return -1;
}

// Also returns separators and disabled entries; callers filter the result with isSelectable, which
// accepts null.
QAction* TwoColumnMenu::actionAt(const QPoint& pos) const {
    for (const auto& column : m_columns) {
        for (QAction* action : column) {
            if (actionGeometry(action).contains(pos))
                return action;
        }
    }
    return nullptr;
}

// The next selectable entry of a column after index `from` in direction `step`,
// wrapping round; `from` may lie just outside the column to start at an end.
QAction* TwoColumnMenu::stepInColumn(int column, int from, int step) const {
    const QList<QAction*>& entries = m_columns[column];
    const int count = int(entries.size());
    for (int i = 1; i <= count; ++i) {
        // The remainder of a negative number is negative in C++, hence the added count: with 4
        // entries, from 0 and step -1, -1 becomes 3. The last round returns to `from` itself, so a
        // lone selectable entry is found again.
        QAction* action = entries[((from + step * i) % count + count) % count];
        if (isSelectable(action))
            return action;
    }
    return nullptr;
}

QAction* TwoColumnMenu::nearestInColumn(int column, int y) const {
    QAction* nearest = nullptr;
    int distance = INT_MAX;
    for (QAction* action : m_columns[column]) {
        const int d = qAbs(actionGeometry(action).center().y() - y);
        // The strict comparison lets the upper of two equally near entries win.
        if (isSelectable(action) && d < distance) {
            nearest = action;
            distance = d;
        }
    }
    return nearest;
}

QList<QAction*> TwoColumnMenu::entries() const {
    QList<QAction*> all;
    for (const auto& column : m_columns)
        all += column;
    return all;
}

QList<QAction*> TwoColumnMenu::entriesWithAccessKey(int key) const {
    QList<QAction*> found;
    for (QAction* action : entries()) {
        if (isSelectable(action) && accessKeyOf(action) == key)
            found.append(action);
    }
    return found;
}

// A screen reader hears each entry the keyboard or the pointer moves to.
void TwoColumnMenu::setCurrent(QAction* action) {
    if (m_current == action)
        return;
    m_current = action;
    update();
    if (action && isVisible() && QAccessible::isActive()) {
        QAccessibleEvent event(AccessibleMenuEntry(this, action), QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
}

// ---- Mouse --------------------------------------------------------------------------

void TwoColumnMenu::hoverAt(const QPoint& pos) {
    if (!rect().contains(pos))
        return;
    QAction* action = actionAt(pos);
    if (!isSelectable(action))
        action = nullptr;
    if (action == m_current)
        return;
    setCurrent(action);
    // Submenus follow the pointer once it rests on an entry.
    const QMenu* wanted = action ? action->menu() : nullptr;
    // Resting on an entry without a submenu starts the timer too if a submenu is open, and its
    // timeout closes that submenu. Crossing other entries quickly on the way to the submenu
    // therefore does not close it.
    if (wanted == m_openSubmenu)
        m_submenuTimer.stop();
    else
        m_submenuTimer.start(style()->styleHint(QStyle::SH_Menu_SubMenuPopupDelay, nullptr, this));
}

void TwoColumnMenu::pressAt(const QPoint& pos) {
    // Set even when the press hits no selectable entry: a drag from there to an entry chooses that
    // entry on release.
    m_pressed = true;
    QAction* action = actionAt(pos);
    if (!isSelectable(action))
        return;
    setCurrent(action);
    if (action->menu() && action->menu() != m_openSubmenu) {
        closeSubmenu();
        openSubmenu(action, false);
    }
}

void TwoColumnMenu::mouseMoveEvent(QMouseEvent* event) {
    hoverAt(event->position().toPoint());
}

void TwoColumnMenu::mousePressEvent(QMouseEvent* event) {
    if (!rect().contains(event->position().toPoint())) {
        QWidget::mousePressEvent(event); // a popup closes on a click outside
        return;
    }
    pressAt(event->position().toPoint());
}

void TwoColumnMenu::mouseReleaseEvent(QMouseEvent* event) {
    // The release of the click that opened the menu must not choose the entry under it.
    if (!m_pressed)
        return;
    m_pressed = false;
    QAction* action = actionAt(event->position().toPoint());
    // The entry under the pointer at release counts, not the one pressed. A submenu entry is left
    // out because the press has already opened its submenu.
    if (isSelectable(action) && !action->menu())
        activate(action);
    else
        update();
}

void TwoColumnMenu::leaveEvent(QEvent* event) {
    // With a submenu open the pointer is probably on its way there, so its entry stays selected.
    if (!m_openSubmenu) {
        m_submenuTimer.stop();
        setCurrent(nullptr);
    }
    QWidget::leaveEvent(event);
}

// ---- Keyboard -----------------------------------------------------------------------

void TwoColumnMenu::moveVertically(int step) {
    if (m_current) {
        const int column = columnOf(m_current);
        setCurrent(stepInColumn(column, int(m_columns[column].indexOf(m_current)), step));
    } else {
        // Starting just outside the first column makes the first step land on its top entry going
        // down (-1 + 1 = 0) and on its bottom entry going up.
        setCurrent(stepInColumn(0, step > 0 ? -1 : int(m_columns[0].size()), step));
    }
}

void TwoColumnMenu::moveToNeighbourColumn(int step) {
    if (!m_current) {
        moveVertically(1);
        return;
    }
    const int count = columnCount();
    const int from = columnOf(m_current);
    const int y = actionGeometry(m_current).center().y();
    for (int i = 1; i < count; ++i) {
        // Columns with nothing selectable are skipped and the ends wrap: from column 0 of 3, a
        // step of -1 tries column 2, then 1. A single column leaves the selection alone.
        if (QAction* action = nearestInColumn(((from + step * i) % count + count) % count, y)) {
            setCurrent(action);
            return;
        }
    }
}

// An access key shared by several entries selects the next of them at each press, in
// menu order, and chooses nothing.
bool TwoColumnMenu::handleAccessKey(QKeyEvent* event) {
    // Alt is let through, so both the bare letter and Alt with the letter work.
    if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return false;
    const QList<QAction*> matches = entriesWithAccessKey(event->key());
    if (matches.isEmpty())
        return false;
    if (matches.size() == 1) {
        activate(matches.first());
        return true;
    }
    const QList<QAction*> all = entries();
    // This is -1 with nothing selected, so the first match is taken. For matches at 2 and 5, a
    // selection at 2 moves to 5, and one at 5 falls out of the loop and wraps to 2.
    const qsizetype current = all.indexOf(m_current);
    for (QAction* match : matches) {
        if (all.indexOf(match) > current) {
            setCurrent(match);
            return true;
        }
    }
    setCurrent(matches.first());
    return true;
}

void TwoColumnMenu::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up:
        moveVertically(-1);
        break;
    case Qt::Key_Down:
        moveVertically(1);
        break;
    case Qt::Key_Left:
        moveToNeighbourColumn(-1);
        break;
    case Qt::Key_Right:
        if (m_current && m_current->menu())
            openSubmenu(m_current, true);
        else
            moveToNeighbourColumn(1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        activate(m_current);
        break;
    case Qt::Key_Escape:
        hide();
        break;
    default:
        handleAccessKey(event);
        break;
    }
    event->accept(); // an open menu takes every key
}

// A choice closes the menu first and then runs the entry's action; a submenu entry
// opens its submenu with the first entry selected.
void TwoColumnMenu::activate(QAction* action) {
    if (!isSelectable(action))
        return;
    if (action->menu()) {
        openSubmenu(action, true);
        return;
    }
    // Hiding runs the aboutToHide handlers, which may delete the action; the QPointer turns null
    // then. Under exec the action runs before exec returns, as exit() only asks the loop to stop.
    QPointer<QAction> chosen = action;
    hide();
    if (chosen)
        chosen->trigger();
}

void TwoColumnMenu::hideEvent(QHideEvent* event) {
    m_submenuTimer.stop();
    closeSubmenu();
    m_current = nullptr;
    m_pressed = false;
    emit aboutToHide();
    notifyAccessibility(this, QAccessible::PopupMenuEnd);
    if (m_loop)
        m_loop->exit();
    QWidget::hideEvent(event);
}

// ---- Submenus -----------------------------------------------------------------------
// The submenus are plain QMenus that do not know this menu as their parent menu, so
// this menu closes and reopens them itself and watches their events for the keys and
// pointer moves that concern it.

void TwoColumnMenu::openSubmenu(QAction* entry, bool selectFirst) {
    QMenu* submenu = entry->menu();
    m_submenuTimer.stop();
    if (submenu != m_openSubmenu) {
        closeSubmenu();
        const QRect r = actionGeometry(entry).translated(mapToGlobal(QPoint(0, 0)));
        const QStyle* s = submenu->style();
        const int overlap = s->pixelMetric(QStyle::PM_SubMenuOverlap, nullptr, submenu);
        // Raised by the submenu's own frame and margin so that its first entry lines up with this
        // one: entry top 200, frame 1 and margin 4 give 195.
        const int top = r.top() - s->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, submenu) -
                        s->pixelMetric(QStyle::PM_MenuVMargin, nullptr, submenu);
        // Set before popup(), so that the event filter and onSubmenuAboutToHide already recognise
        // the submenu while it is being shown.
        m_openSubmenu = submenu;
        m_openEntry = entry;
        submenu->popup(QPoint(r.right() + 1 + overlap, top));
        // Its entries are known only once it has shown: with no room on the right, QMenu
        // pushes it back over this menu; it goes to the left of the entry instead.
        if (submenu->x() < r.right() + 1 + overlap) {
            const QRect area = availableAround(r.center(), this);
            // Mirrors the overlap on the left side: entry left 500, overlap -4 and width 150 give
            // 354, so the submenu ends 4 pixels inside the entry.
            const int left = qMax(area.left(), r.left() - overlap - submenu->width());
            submenu->setGeometry(QRect(QPoint(left, submenu->y()), submenu->size()));
        }
    }
    setCurrent(entry);
    // Only the keyboard way of opening selects an entry; a submenu opened by the pointer starts
    // with none.
    if (selectFirst)
        submenu->setActiveAction(firstSelectableOf(submenu));
}

void TwoColumnMenu::closeSubmenu() {
    QPointer<QMenu> submenu = m_openSubmenu;
    m_openSubmenu = nullptr; // before hiding: it is this menu that closes it
    m_openEntry = nullptr;
    if (submenu)
        submenu->hide();
}

void TwoColumnMenu::followHoveredSubmenu() {
    // The entry current at the timeout decides, not the one that started the timer.
    QMenu* wanted = m_current ? m_current->menu() : nullptr;
    if (wanted == m_openSubmenu)
        return;
    closeSubmenu();
    if (wanted)
        openSubmenu(m_current, false);
}

// A submenu that closes by itself (an entry chosen, a click outside every menu) closes
// the whole menu, as a native menu does.
void TwoColumnMenu::onSubmenuAboutToHide() {
    // closeSubmenu clears m_openSubmenu before it hides the submenu, so a close made by this menu
    // stops here and leaves the menu open.
    if (sender() != m_openSubmenu)
        return;
    // Cleared before hide(), or hideEvent would try through closeSubmenu to hide a submenu that is
    // already hiding.
    m_openSubmenu = nullptr;
    m_openEntry = nullptr;
    hide();
}

bool TwoColumnMenu::eventFilter(QObject* watched, QEvent* event) {
    auto* submenu = qobject_cast<QMenu*>(watched);
    if (submenu && submenu == m_openSubmenu)
        return filterSubmenuEvent(submenu, event);
    return QWidget::eventFilter(watched, event);
}

// While a submenu is open it is the topmost popup and receives the input, even for points over
// this menu. Returning true keeps an event from the submenu; false lets it handle the event as
// usual.
bool TwoColumnMenu::filterSubmenuEvent(QMenu* submenu, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Left && key != Qt::Key_Escape)
            return false;
        closeSubmenu(); // back to this menu, its entry still selected
        return true;
    }
    case QEvent::MouseMove: {
        const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        if (submenu->geometry().contains(global)) {
            // Reaching the submenu keeps it open, whatever entries the pointer crossed.
            m_submenuTimer.stop();
            setCurrent(m_openEntry);
        } else if (geometry().contains(global)) {
            hoverAt(mapFromGlobal(global));
        }
        return false;
    }
    case QEvent::MouseButtonPress: {
        const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        // A press outside both menus is left to the QMenu, which closes itself;
        // onSubmenuAboutToHide then closes this menu too.
        if (submenu->geometry().contains(global) || !geometry().contains(global))
            return false;
        // Closed first, so m_openSubmenu is null when pressAt compares it: a press on the
        // submenu's own entry opens it again.
        closeSubmenu();
        pressAt(mapFromGlobal(global));
        return true;
    }
    default:
        return false;
    }
}

} // namespace namido
