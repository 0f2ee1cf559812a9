// The window's commands, declared once as a table from which the actions, the
// buttons and the context menu are built. Their shortcuts are in the table of
// all the window's keys (KeyTable.cpp).

#include "app/KeyTable.h"
#include "app/Namido1Form.h"
#include "controls/BevelPanel.h"
#include "controls/SeekBar.h"
#include "controls/Tsumami.h"
#include "controls/TwoColumnMenu.h"
#include "media/engine/MediaEngine.h"
#include "media/output/VideoWindow.h"

#include <QAction>
#include <QDesktopServices>
#include <QMenu>
#include <QToolButton>
#include <QUrl>

namespace namido {
namespace {

// How a command's check mark behaves. CreateCommands treats the last two alike and makes both
// checkable, so Qt flips the mark before the handler runs in either case. A handler of the
// SetByHandler kind must therefore set the mark itself and not read it as the old state.
enum class Check {
    None,
    TogglesItself, // the check flips each time the command runs, before its handler
    SetByHandler,  // shown as a check mark; the handler sets it from the real state
};

// One row of the table. The member and the handler are pointers to members, so a row says where
// its action is stored and what it runs without needing a window. The name serves as object name
// and as the key for ShortcutOf, so it has to match the name in the key table.
struct Command {
    QAction* TNamido1Form::*member;
    const char* name;
    const char* caption;
    Check check;
    bool enabled;
    const char* category;
    void (TNamido1Form::*handler)();
};

// Category texts in UTF-8, which each action carries as its "category" property.
constexpr const char* kFile = "ファイル";
constexpr const char* kInternet = "インターネット";
constexpr const char* kControl = "コントロール";

} // namespace

// Read back with fromLatin1, so it must hold no characters outside Latin-1.
const char* const TNamido1Form::kHomePage = "https://namido3.example.org/";

// Fills the action members from the table. It has to run before CreatePopupMenu, which puts these
// members into the menus.
void TNamido1Form::CreateCommands() {
    using F = TNamido1Form;
    // ActionReset1 and ActionESC1 are put into no menu by CreatePopupMenu, so their captions are
    // just their names. ActionInfo1 is the one command that starts disabled.
    const Command commands[] = {
        {&F::ActionPlay1, "ActionPlay1", "再生(&P)", Check::None, true, kControl,
         &F::ActionPlay1Execute},
        {&F::ActionStop1, "ActionStop1", "停止(&S)", Check::None, true, kControl,
         &F::ActionStop1Execute},
        {&F::ActionFullScreeen1, "ActionFullScreeen1", "フルスクリーン(&F)", Check::SetByHandler,
         true, kControl, &F::ActionFullScreeen1Execute},
        {&F::ActionControl1, "ActionControl1", "コントロール表示(&V)", Check::SetByHandler, true,
         kControl, &F::ActionControl1Execute},
        {&F::FileOpen1, "FileOpen1", "開く(&O)...", Check::None, true, kFile, &F::FileOpen1Execute},
        {&F::ActionLoop1, "ActionLoop1", "ループ(&L)", Check::TogglesItself, true, kControl,
         &F::ActionLoop1Execute},
        {&F::ActionReset1, "ActionReset1", "ActionReset1", Check::None, true, kControl,
         &F::ActionReset1Execute},
        {&F::ActionTopMost1, "ActionTopMost1", "常に最前面(&Z)", Check::TogglesItself, true,
         kControl, &F::ActionTopMost1Execute},
        {&F::FileExit1, "FileExit1", "閉じる(&X)", Check::None, true, kFile, &F::FileExit1Execute},
        {&F::ActionSnap1, "ActionSnap1", "スナップショット(&N)", Check::None, true, kControl,
         &F::ActionSnap1Execute},
        {&F::ActionSM1, "ActionSM1", "スナップモード(&M)", Check::TogglesItself, true, kControl,
         &F::ActionSM1Execute},
        {&F::ActionRelate1, "ActionRelate1", "関連づけ(&R)...", Check::None, true, kControl,
         &F::ActionRelate1Execute},
        {&F::ActionESC1, "ActionESC1", "ActionESC1", Check::None, true, kControl,
         &F::ActionESC1Execute},
        {&F::BrowseURL1, "BrowseURL1", "作者ホームページ(&W)...", Check::None, true, kInternet,
         &F::BrowseURL1Execute},
        {&F::ActionParent1, "ActionParent1", "親フォルダを開く(&U)", Check::None, true, kFile,
         &F::ActionParent1Execute},
        {&F::ActionInfo1, "ActionInfo1", "コーデックの情報(&I)...", Check::None, false, kControl,
         &F::ActionInfo1Execute},
        {&F::ActionDVDPlay1, "ActionDVDPlay1", "開く(&O)", Check::None, true, kControl,
         &F::ActionDVDPlay1Execute},
        {&F::ActionDVDMenu1, "ActionDVDMenu1", "ルート(&R)", Check::None, true, kControl,
         &F::ActionDVDMenu1Execute},
        {&F::ActionDVDPrev1, "ActionDVDPrev1", "前(&P)", Check::None, true, kControl,
         &F::ActionDVDPrev1Execute},
        {&F::ActionDVDNext1, "ActionDVDNext1", "次(&N)", Check::None, true, kControl,
         &F::ActionDVDNext1Execute},
        {&F::ActionPriority1, "ActionPriority1", "優先度高(&T)", Check::TogglesItself, true,
         kControl, &F::ActionPriority1Execute},
        {&F::ActionNextFile1, "ActionNextFile1", "次のファイル(&K)", Check::None, true, kFile,
         &F::ActionNextFile1Execute},
        {&F::ActionPrevFile1, "ActionPrevFile1", "前のファイル(&B)", Check::None, true, kFile,
         &F::ActionPrevFile1Execute},
        {&F::ActionResume1, "ActionResume1", "続きから再生(&E)", Check::TogglesItself, true,
         kControl, &F::ActionResume1Execute},
    };
    for (const Command& command : commands) {
        auto* action = new QAction(QString::fromUtf8(command.caption), this);
        action->setObjectName(QLatin1String(command.name));
        action->setShortcut(ShortcutOf(command.name));
        action->setShortcutContext(Qt::WindowShortcut);
        action->setCheckable(command.check != Check::None);
        action->setEnabled(command.enabled);
        action->setProperty("category", QString::fromUtf8(command.category));
        // Copied out of the row, because the table is gone when this function returns while the
        // lambda lives as long as the action.
        const auto handler = command.handler;
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        // A shortcut works only for an action that belongs to a widget. Adding each one to the
        // window lets its key work while the menu is closed, and also for commands that are in no
        // menu.
        addAction(action);
        // Stores through the row's member pointer: for the first row this is ActionPlay1 = action.
        this->*command.member = action;
    }
}

// Builds the context menu and its submenus. The command actions, the video area and the control
// panel must exist by now, as their pointers are used here.
void TNamido1Form::CreatePopupMenu() {
    // The menu's loop and topmost entries are actions of their own beside ActionLoop1 and
    // ActionTopMost1. They run the same click handlers as the panel's buttons.
    MenuLoop1 = new QAction(QStringLiteral("リピート(&L)"), this);
    MenuLoop1->setObjectName(QStringLiteral("MenuLoop1"));
    MenuLoop1->setCheckable(true);
    // Ctrl+L belongs to this entry, so it acts where the menu's owners, the
    // video area and the control panel, have the focus.
    MenuLoop1->setShortcut(ShortcutOf("MenuLoop1"));
    MenuLoop1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    VideoWindow->addAction(MenuLoop1);
    PanelAll1->addAction(MenuLoop1);
    connect(MenuLoop1, &QAction::triggered, this, &TNamido1Form::SpeedButtonLoop1Click);

    MenuTopMost1 = new QAction(QStringLiteral("常に最前面(&Z)"), this);
    MenuTopMost1->setObjectName(QStringLiteral("MenuTopMost1"));
    MenuTopMost1->setCheckable(true);
    connect(MenuTopMost1, &QAction::triggered, this, &TNamido1Form::SpeedButtonTopMost1Click);

    menuFont1 = new QAction(QStringLiteral("フォント(&N)..."), this);
    menuFont1->setObjectName(QStringLiteral("menuFont1"));
    connect(menuFont1, &QAction::triggered, this, &TNamido1Form::menuFont1Click);

    DVDD1 = new QMenu(QStringLiteral("DVD操作(&D)"), this);
    DVDD1->setObjectName(QStringLiteral("DVDD1"));
    // The next and previous entries also serve files: with no DVD under control their handlers
    // step through the file's chapters.
    DVDD1->addActions({ActionDVDPlay1, ActionDVDMenu1, ActionDVDNext1, ActionDVDPrev1});

    Hist1 = new QMenu(QStringLiteral("履歴(&H)"), this);
    Hist1->setObjectName(QStringLiteral("Hist1"));
    // Counts down, so h[30] is the top entry of the submenu and h[1] the bottom one; h[0] gets no
    // entry here. All of them start without text and hidden.
    for (int k = 30; k >= 1; --k) {
        h[k] = Hist1->addAction(QString());
        h[k]->setObjectName(QStringLiteral("h%1").arg(k));
        h[k]->setVisible(false);
        // The lambda captures the entry itself, so the shared handler is told which one was
        // chosen.
        QAction* item = h[k];
        connect(item, &QAction::triggered, this, [this, item] { H1to10Click(item); });
    }
    // Runs each time the submenu is about to open, before it is seen.
    connect(Hist1, &QMenu::aboutToShow, this, &TNamido1Form::Hist1Click);

    PopupMenu1 = new TwoColumnMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(ActionPlay1);
    PopupMenu1->addAction(ActionStop1);
    PopupMenu1->addAction(MenuLoop1);
    PopupMenu1->addMenu(DVDD1);
    CreateTrackMenus();
    // Must come before the next line, as it creates Chapters1. The submenu's entry is hidden at
    // first and appears when a file with chapters is opened.
    CreateChapterMenu();
    PopupMenu1->addMenu(Chapters1);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(FileOpen1);
    PopupMenu1->addAction(ActionNextFile1);
    PopupMenu1->addAction(ActionPrevFile1);
    PopupMenu1->addMenu(Hist1);
    PopupMenu1->addAction(ActionParent1);
    PopupMenu1->addAction(ActionInfo1);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(FileExit1);
    // What is added from here on stands in the second column.
    PopupMenu1->addColumnBreak();
    PopupMenu1->addAction(ActionControl1);
    PopupMenu1->addAction(MenuTopMost1);
    PopupMenu1->addAction(ActionFullScreeen1);
    PopupMenu1->addAction(ActionPriority1);
    PopupMenu1->addAction(ActionResume1);
    PopupMenu1->addAction(menuFont1);
    PopupMenu1->addAction(ActionRelate1);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(ActionSM1);
    PopupMenu1->addAction(ActionSnap1);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(BrowseURL1);
    // Emitted before the menu is on screen, so changes made in the handler show at this opening.
    connect(PopupMenu1, &TwoColumnMenu::aboutToShow, this, &TNamido1Form::PopupMenu1Popup);
}

// Connects the panel's buttons and knobs, which must have been created before. Play, stop,
// snapshot, parent folder and reset call the Execute methods directly, not through their actions,
// so a click neither flips an action's check nor depends on the action being enabled.
void TNamido1Form::WireControls() {
    connect(SpeedButtonPlay1, &QToolButton::clicked, this, &TNamido1Form::ActionPlay1Execute);
    connect(SpeedButtonStop1, &QToolButton::clicked, this, &TNamido1Form::ActionStop1Execute);
    connect(SpeedButtonLoop1, &QToolButton::clicked, this, &TNamido1Form::SpeedButtonLoop1Click);
    connect(SpeedButtonSnap2, &QToolButton::clicked, this, &TNamido1Form::ActionSnap1Execute);
    connect(SpeedButtonOpen1, &QToolButton::clicked, this, &TNamido1Form::SpeedButtonOpen1Click);
    connect(SpeedButtonParent1, &QToolButton::clicked, this, &TNamido1Form::ActionParent1Execute);
    connect(SpeedButtonFullScreen1, &QToolButton::clicked, this,
            &TNamido1Form::SpeedButtonFullScreen1Click);
    connect(SpeedButtonTopMost1, &QToolButton::clicked, this,
            &TNamido1Form::SpeedButtonTopMost1Click);
    connect(SpeedButton4, &QToolButton::clicked, this, &TNamido1Form::ActionReset1Execute);

    // From here on a knob's change reaches the engine. An OnChange emitted before these
    // connections runs none of these handlers.
    connect(TsumamiVol1, &TTsumami::OnChange, this, &TNamido1Form::TsumamiVol1Change);
    connect(TsumamiRate1, &TTsumami::OnChange, this, &TNamido1Form::TsumamiRate1Change);
    connect(TsumamiContrast1, &TTsumami::OnChange, this, &TNamido1Form::TsumamiContrast1Change);
    connect(TsumamiBright1, &TTsumami::OnChange, this, &TNamido1Form::TsumamiBright1Change);
    connect(TsumamiHue1, &TTsumami::OnChange, this, &TNamido1Form::TsumamiHue1Change);
    connect(TsumamiSaturation1, &TTsumami::OnChange, this, &TNamido1Form::TsumamiSaturation1Change);
}

// In full screen the main window is hidden: a close that ends the program
// brings the normal window back first, so that it is the one that closes,
// with its own rectangle.
void TNamido1Form::FileExit1Execute() {
    // Triggering the action, rather than calling its handler, takes the same way as the menu and
    // the shortcut. While a graph is active, full screen is not left here.
    if (InFullScreen() && !FilterGraph1->isActive())
        ActionFullScreeen1->trigger();
    // Goes through the window's close event, so what the window does on closing also happens on
    // this way out.
    close();
}

void TNamido1Form::BrowseURL1Execute() {
    // Left to the desktop, which opens the page in the user's own browser.
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(kHomePage)));
}

} // namespace namido
