#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QAction;
class QEventLoop;
class QMenu;
class QStyleOptionMenuItem;

namespace namido {

// A popup menu whose entries stand in side-by-side columns, each column after the first
// opening with a vertical bar: the bar-break menu of Windows, which QMenu cannot show.
// It paints with the current style's menu primitives, so it looks like the platform's
// QMenu, and it takes the mouse and the keyboard as a native menu does.
//
// Entries are QActions. Caption (with its & access key), shortcut text, check mark and
// enabled state come from the action; icons are never shown. An action that has a QMenu
// opens it as a submenu. The actions are not added to this widget, so their key bindings
// stay with whoever else holds them and none of them fires while the menu is open.
//
// Screen readers see it through TwoColumnMenuAccessible.h.
class TwoColumnMenu : public QWidget {
    Q_OBJECT
public:
    // Dynamic property of an action: the shortcut text shown for it instead of its own
    // shortcut's, for an entry whose key is bound elsewhere. An empty string shows none.
    static constexpr const char* ShortcutTextProperty = "shortcutText";

    explicit TwoColumnMenu(QWidget* parent = nullptr);
    ~TwoColumnMenu() override;

    void addAction(QAction* action);
    QAction* addSeparator();
    // The entry is the submenu's menuAction(): its caption is the submenu's title.
    QAction* addMenu(QMenu* submenu);
    // The entries added after this start a new column, behind a vertical bar.
    void addColumnBreak();

    void popup(const QPoint& globalPos);
    // Shows the menu and returns once it has closed (and a chosen entry has run).
    void exec(const QPoint& globalPos);

    int columnCount() const { return int(m_columns.size()); }
    QList<QAction*> column(int index) const;
    // In this widget's coordinates; empty for an entry that is not shown.
    QRect actionGeometry(const QAction* action) const;
    // The bar in front of column `index` (1 and up).
    QRect columnBarGeometry(int index) const;
    QAction* activeAction() const { return m_current; }
    QList<QAction*> entries() const; // every column, in order
    // Chooses an entry as Enter does: a submenu entry opens its submenu.
    void activateEntry(QAction* entry) { activate(entry); }
    // An entry's caption (with its & access key) and the shortcut text it shows.
    static QString captionOf(const QAction* action);
    static QString shortcutTextOf(const QAction* action);
    // The style option an entry is painted with.
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const;

    QSize sizeHint() const override;

signals:
    // Emitted before the menu is laid out and shown, so the owner can refresh entries.
    void aboutToShow();
    void aboutToHide();

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Layout {
        QHash<const QAction*, QRect> rects;
        QList<int> shortcutWidths; // per column: room kept right of the captions
        QList<QRect> bars;         // bars[i] stands in front of column i + 1
        QSize size;
        bool hasCheckable = false; // then every entry keeps room for a check mark
    };

    Layout computeLayout() const;
    QSize entrySize(const QAction* action, bool hasCheckable) const;
    int shortcutWidth(const QList<QAction*>& column) const;
    void relayout();
    void onActionChanged();
    void forgetAction(QObject* action);

    void paintColumnBar(QPainter& painter, const QRect& bar) const;
    void paintFrame(QPainter& painter) const;

    bool isSelectable(const QAction* action) const;
    int columnOf(const QAction* action) const;
    QAction* actionAt(const QPoint& pos) const;
    QAction* stepInColumn(int column, int from, int step) const;
    QAction* nearestInColumn(int column, int y) const;
    QList<QAction*> entriesWithAccessKey(int key) const;
    void setCurrent(QAction* action);

    void hoverAt(const QPoint& pos);
    void pressAt(const QPoint& pos);
    void moveVertically(int step);
    void moveToNeighbourColumn(int step);
    bool handleAccessKey(QKeyEvent* event);
    void activate(QAction* action);

    void openSubmenu(QAction* entry, bool selectFirst);
    void closeSubmenu();
    void followHoveredSubmenu();
    void onSubmenuAboutToHide();
    bool filterSubmenuEvent(QMenu* submenu, QEvent* event);

    QList<QList<QAction*>> m_columns{{}};
    Layout m_layout;
    QPointer<QAction> m_current;
    QPointer<QMenu> m_openSubmenu;
    QPointer<QAction> m_openEntry; // the entry m_openSubmenu belongs to
    QTimer m_submenuTimer;         // opens or closes a submenu after the pointer rests
    bool m_pressed = false;        // a button went down inside: its release may choose
    QEventLoop* m_loop = nullptr;
};

} // namespace namido
