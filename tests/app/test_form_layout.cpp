// The main window as the user sees it: controls and their places, the command
// table, shortcuts from every kind of control, and which right clicks open the
// context menu.

#include "FormTestAccess.h"

#include "controls/BevelPanel.h"
#include "controls/SeekBar.h"
#include "controls/Tsumami.h"
#include "controls/TwoColumnMenu.h"
#include "media/output/VideoWindow.h"
#include "platform/PlayableTypes.h"
#include "unicode/wsFileOp.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

using namespace namido;

namespace {

// Checks a real, visible main window from the outside: each test reads widget geometry, action
// properties or menu contents and compares them with values written out in the test, or sends key
// and context menu events and counts the signals that follow. The fixture builds a new form for
// each test and deletes the settings file beside the test program before and after it, so no test
// sees options left by another. The window must be exposed and active before a test body runs,
// because geometry and shortcuts depend on it. Larger tests loop over a local table, one row per
// control or command, with the row's name added to failure messages.
class FormTest : public ::testing::Test {
protected:
    void SetUp() override {
        QFile::remove(ChangeFileExtW(ParamStrW(0), ".ini"));
        form = std::make_unique<TNamido1Form>();
        form->show();
        // A fatal failure here makes gtest skip the test body, so no test runs against a window
        // that is not on screen; TearDown still runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    void TearDown() override {
        // The form goes before the file is deleted, so that settings written up to the end of its
        // destruction are removed as well.
        form.reset();
        QFile::remove(ChangeFileExtW(ParamStrW(0), ".ini"));
    }
    QRect geometryIn(QWidget* widget, QWidget* ancestor) {
        return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
    }
    std::unique_ptr<TNamido1Form> form;
};

TEST_F(FormTest, ControlsSitWhereDesigned) {
    // Also run on a desktop scaled by 2, where every size stays logical.
    const int scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                          ? qEnvironmentVariableIntValue("QT_SCALE_FACTOR")
                          : 1;
    // Only whole factors work here: a text such as 1.5 does not convert to an int and gives 0,
    // which no screen's ratio equals.
    ASSERT_EQ(form->devicePixelRatio(), scale);
    // The places below depend on this size, so a mismatch ends the test. Each rectangle is
    // relative to the control's parent. Down the window, 391 + 77 = 468, and inside the lower
    // panel 23 + 54 = 77. Across Panel2, the three parts join without a gap inside a border of 1:
    // 1 + 104 = 105, 105 + 247 = 352, 352 + 227 = 579.
    ASSERT_EQ(form->size(), QSize(580, 468));
    EXPECT_EQ(form->windowTitle(), "ナミド3 日本語版");
    EXPECT_EQ(form->VideoWindow->geometry(), QRect(0, 0, 580, 391));
    EXPECT_EQ(form->PanelAll1->geometry(), QRect(0, 391, 580, 77));
    EXPECT_EQ(form->Panel1->geometry(), QRect(0, 0, 580, 23));
    EXPECT_EQ(form->DSTrackBar1->geometry(), QRect(1, 1, 578, 21));
    EXPECT_EQ(form->Panel2->geometry(), QRect(0, 23, 580, 54));
    EXPECT_EQ(form->ButtonsPanel1->geometry(), QRect(1, 1, 104, 52));
    EXPECT_EQ(form->TsumamiPanel1->geometry(), QRect(105, 1, 247, 52));
    EXPECT_EQ(form->DigiPanel1->geometry(), QRect(352, 1, 227, 52));
    EXPECT_EQ(form->DigiLabel1->geometry(), QRect(5, 5, 217, 42));

    const struct {
        QToolButton* button;
        QPoint place;
        const char* hint;
    } buttons[] = {
        {form->SpeedButtonPlay1, {0, 2}, "再生"},
        {form->SpeedButtonStop1, {25, 2}, "停止"},
        {form->SpeedButtonLoop1, {50, 2}, "リピート"},
        {form->SpeedButtonSnap2, {75, 2}, "スナップショット"},
        {form->SpeedButtonOpen1, {0, 26}, "開く"},
        {form->SpeedButtonParent1, {25, 26}, "親フォルダを開く"},
        {form->SpeedButtonFullScreen1, {50, 26}, "フルスクリーン"},
        {form->SpeedButtonTopMost1, {75, 26}, "常に最前面"},
        {form->SpeedButton4, {209, 24}, ""},
    };
    for (const auto& b : buttons) {
        // The size is the same for the whole table, so a row gives only the top left corner,
        // relative to the button's own parent. SpeedButton4 at 209 lies beyond the 104 width of
        // ButtonsPanel1 and is therefore measured in another panel.
        EXPECT_EQ(b.button->geometry(), QRect(b.place, QSize(25, 24))) << b.hint;
        EXPECT_EQ(b.button->toolTip(), QString::fromUtf8(b.hint));
        EXPECT_FALSE(b.button->icon().isNull()) << b.hint;
    }
    EXPECT_TRUE(form->SpeedButtonLoop1->isCheckable());
    EXPECT_TRUE(form->SpeedButtonFullScreen1->isCheckable());
    EXPECT_TRUE(form->SpeedButtonTopMost1->isCheckable());
    EXPECT_FALSE(form->SpeedButtonPlay1->isCheckable());

    const struct {
        TTsumami* knob;
        int left;
        const char* hint;
        int position;
    } knobs[] = {
        {form->TsumamiVol1, 7, "Volume", 100},
        {form->TsumamiRate1, 39, "Rate", 50},
        {form->TsumamiContrast1, 72, "Contrast", 50},
        {form->TsumamiBright1, 104, "Brightness", 50},
        {form->TsumamiHue1, 137, "Hue", 50},
        {form->TsumamiSaturation1, 169, "Saturation", 50},
    };
    for (const auto& k : knobs) {
        EXPECT_EQ(k.knob->geometry(), QRect(k.left, 2, 30, 31)) << k.hint;
        EXPECT_EQ(k.knob->toolTip(), QLatin1String(k.hint));
        EXPECT_EQ(k.knob->Position(), k.position);
    }
    EXPECT_EQ(form->DigiLabel1->palette().color(QPalette::WindowText), QColor(0, 255, 0));
    // With nothing open there is no length to seek in, so the bar is disabled with an empty range,
    // and the codec information has nothing to show.
    EXPECT_FALSE(form->DSTrackBar1->isEnabled());
    EXPECT_EQ(form->DSTrackBar1->maximum(), 0);
    EXPECT_FALSE(form->ActionInfo1->isEnabled());
}

TEST_F(FormTest, TheVideoAreaTakesWhatTheWindowGains) {
    form->resize(900, 700);
    // Lets the event loop deliver the resize and any layout work it causes before the places are
    // read.
    QTest::qWait(50);
    // The lower panel keeps its height of 77, so the video area gets 700 - 77 = 623.
    EXPECT_EQ(form->VideoWindow->geometry(), QRect(0, 0, 900, 623));
    EXPECT_EQ(form->PanelAll1->geometry(), QRect(0, 623, 900, 77));
    // In width only the time display grows: 900 less the two borders, the buttons and the knobs is
    // 547, and the label inside, with a margin of 5 on both sides, is 537 wide.
    EXPECT_EQ(form->DigiPanel1->width(), 900 - 2 - 104 - 247);
    EXPECT_EQ(form->DigiLabel1->size(), QSize(form->DigiPanel1->width() - 10, 42));
}

TEST_F(FormTest, CommandTable) {
    const struct {
        QAction* action;
        const char* caption;
        const char* shortcut;
        bool checkable;
        bool enabled;
        const char* category;
    } commands[] = {
        {form->ActionPlay1, "再生(&P)", "Ctrl+P", false, true, "コントロール"},
        {form->ActionStop1, "停止(&S)", "Ctrl+S", false, true, "コントロール"},
        {form->ActionFullScreeen1, "フルスクリーン(&F)", "F11", true, true, "コントロール"},
        {form->ActionControl1, "コントロール表示(&V)", "F10", true, true, "コントロール"},
        {form->FileOpen1, "開く(&O)...", "Ctrl+O", false, true, "ファイル"},
        {form->ActionLoop1, "ループ(&L)", "", true, true, "コントロール"},
        {form->ActionReset1, "ActionReset1", "", false, true, "コントロール"},
        {form->ActionTopMost1, "常に最前面(&Z)", "", true, true, "コントロール"},
        {form->FileExit1, "閉じる(&X)", "", false, true, "ファイル"},
        {form->ActionSnap1, "スナップショット(&N)", "Ctrl+C", false, true, "コントロール"},
        {form->ActionSM1, "スナップモード(&M)", "", true, true, "コントロール"},
        {form->ActionRelate1, "関連づけ(&R)...", "", false, true, "コントロール"},
        {form->ActionESC1, "ActionESC1", "Esc", false, true, "コントロール"},
        {form->BrowseURL1, "作者ホームページ(&W)...", "", false, true, "インターネット"},
        {form->ActionParent1, "親フォルダを開く(&U)", "", false, true, "ファイル"},
        {form->ActionInfo1, "コーデックの情報(&I)...", "", false, false, "コントロール"},
        {form->ActionDVDPlay1, "開く(&O)", "", false, true, "コントロール"},
        {form->ActionDVDMenu1, "ルート(&R)", "", false, true, "コントロール"},
        {form->ActionDVDPrev1, "前(&P)", "", false, true, "コントロール"},
        {form->ActionDVDNext1, "次(&N)", "", false, true, "コントロール"},
        {form->ActionPriority1, "優先度高(&T)", "", true, true, "コントロール"},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(c.action->text(), QString::fromUtf8(c.caption));
        // toString gives the portable form by default, so the comparison does not depend on the
        // system's language. An action without a shortcut gives an empty string.
        EXPECT_EQ(c.action->shortcut().toString(), QLatin1String(c.shortcut));
        EXPECT_EQ(c.action->isCheckable(), c.checkable);
        // ActionInfo1 is the one row expected to be disabled in a window with nothing open.
        EXPECT_EQ(c.action->isEnabled(), c.enabled);
        EXPECT_EQ(c.action->property("category").toString(), QString::fromUtf8(c.category));
    }
    // Control panel shown unless the settings say otherwise; every other check off.
    EXPECT_TRUE(form->ActionControl1->isChecked());
    EXPECT_FALSE(form->ActionLoop1->isChecked());
}

TEST_F(FormTest, ShortcutsActFromEveryKindOfControl) {
    // The handlers of the commands would open dialogs or toggle modes; only
    // that the command runs matters here.
    const struct {
        // Ctrl+L is tried on MenuLoop1, because ActionLoop1 has no shortcut of its own.
        QAction* action;
        QKeySequence keys;
    } shortcuts[] = {
        {form->ActionPlay1, QKeySequence("Ctrl+P")},
        {form->ActionStop1, QKeySequence("Ctrl+S")},
        {form->FileOpen1, QKeySequence("Ctrl+O")},
        {form->ActionSnap1, QKeySequence("Ctrl+C")},
        {form->ActionControl1, QKeySequence("F10")},
        {form->ActionFullScreeen1, QKeySequence("F11")},
        {form->ActionESC1, QKeySequence("Esc")},
        {form->MenuLoop1, QKeySequence("Ctrl+L")},
    };
    QWidget* focusHolders[] = {form->VideoWindow, form->DSTrackBar1, form->TsumamiVol1,
                               form->PanelAll1};
    for (QWidget* holder : focusHolders) {
        holder->setFocusPolicy(Qt::StrongFocus);
        for (const auto& s : shortcuts) {
            SCOPED_TRACE(holder->objectName().toStdString() + " " +
                         s.keys.toString().toStdString());
            // A new spy for each key, so the count below belongs to this key press alone.
            QSignalSpy triggered(s.action, &QAction::triggered);
            holder->setFocus();
            ErrorBoxWatcher closeBoxes;
            // Must be armed before the key is sent: a dialog that runs its own event loop would
            // keep keySequence from returning, but the timer still fires inside that loop and
            // closes it.
            QTimer::singleShot(100, [] {
                if (QWidget* modal = QApplication::activeModalWidget())
                    modal->close();
                if (QWidget* popup = QApplication::activePopupWidget())
                    popup->close();
            });
            QTest::keySequence(holder, s.keys);
            // Longer than the 100 ms of the timer above, so it has fired before the next round and
            // cannot close something that round opens.
            QTest::qWait(150);
            // Exactly one: 0 means the key did not reach the command from this control, 2 that it
            // ran twice.
            EXPECT_EQ(triggered.count(), 1);
            // Undoes F11 before the next key. This comes after the count is checked, since the
            // trigger here would add to the same spy.
            if (form->ActionFullScreeen1->isChecked()) {
                form->ActionFullScreeen1->trigger();
                QTest::qWait(100); // the full-screen window's activation settles
            }
            // Undoes F10 in the same way: a hidden control cannot take the focus, so the control
            // panel has to be back for the next rounds.
            if (!form->ActionControl1->isChecked())
                form->ActionControl1->trigger();
            // A dialog or popup just closed may have taken the activation, and window shortcuts
            // work only in the active window.
            form->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        }
    }
}

TEST_F(FormTest, RightClicksOpenTheMenuOnlyWhereItBelongs) {
    const struct {
        QWidget* target;
        bool opens;
    } cases[] = {
        {form->VideoWindow, true},       {form->DSTrackBar1, true},
        {form->DigiLabel1, true},        {form->Panel1, true},
        {form->SpeedButtonPlay1, false}, {form->SpeedButtonTopMost1, false},
        {form->TsumamiVol1, false},      {form->TsumamiSaturation1, false},
        {form->SpeedButton4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target->objectName().toStdString());
        QSignalSpy shown(form->PopupMenu1, &TwoColumnMenu::aboutToShow);
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2),
                                c.target->mapToGlobal(QPoint(2, 2)));
        // Delivered synchronously, so the spy can be read at once. Qt passes an ignored context
        // menu event on to the parent widgets, so a row with false also proves that no parent
        // opens the menu for that control.
        QApplication::sendEvent(c.target, &event);
        EXPECT_EQ(shown.count(), c.opens ? 1 : 0);
        // The next row must start with the menu closed, or its opening could not be told from this
        // one.
        form->PopupMenu1->close();
    }
}

TEST_F(FormTest, ContextMenuInTwoColumns) {
    // Separators have no caption to compare, so they are written as a dash and their places are
    // checked too.
    auto captions = [](const QList<QAction*>& actions) {
        QStringList texts;
        for (QAction* action : actions)
            texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        return texts;
    };
    // Fatal, because both columns are read by index below.
    ASSERT_EQ(form->PopupMenu1->columnCount(), 2);
    EXPECT_EQ(captions(form->PopupMenu1->column(0)),
              QStringList({"再生(&P)", "停止(&S)", "リピート(&L)", "DVD操作(&D)", "音声(&A)",
                           "字幕(&J)", "チャプター(&C)", "-", "開く(&O)...", "次のファイル(&K)",
                           "前のファイル(&B)", "履歴(&H)", "親フォルダを開く(&U)",
                           "コーデックの情報(&I)...", "-", "閉じる(&X)"}));
    EXPECT_EQ(captions(form->PopupMenu1->column(1)),
              QStringList({"コントロール表示(&V)", "常に最前面(&Z)", "フルスクリーン(&F)",
                           "優先度高(&T)", "続きから再生(&E)", "フォント(&N)...", "関連づけ(&R)...",
                           "-", "スナップモード(&M)", "スナップショット(&N)", "-",
                           "作者ホームページ(&W)..."}));
    EXPECT_EQ(captions(form->DVDD1->actions()),
              QStringList({"開く(&O)", "ルート(&R)", "次(&N)", "前(&P)"}));
    // Fatal, because first and last need a list that is not empty. The numbering runs downwards:
    // h30 is at the top and h1 at the bottom.
    ASSERT_EQ(form->Hist1->actions().size(), 30);
    EXPECT_EQ(form->Hist1->actions().first()->objectName(), "h30");
    EXPECT_EQ(form->Hist1->actions().last()->objectName(), "h1");
    EXPECT_EQ(form->MenuLoop1->shortcut().toString(), "Ctrl+L");
}

TEST_F(FormTest, TheMenuRefreshesItsOwnChecksWhenItOpens) {
    // The menu's own items are set to the opposite of the actions, so the test passes only if
    // opening the menu copies the state across. setChecked does not emit triggered, so handlers
    // connected to that signal stay out of it.
    form->ActionLoop1->setChecked(true);
    form->ActionTopMost1->setChecked(true);
    form->MenuLoop1->setChecked(false);
    form->MenuTopMost1->setChecked(false);
    // popup returns without waiting for a choice, and aboutToShow is emitted during the call, so
    // the checks can be read on the next line.
    form->PopupMenu1->popup(form->mapToGlobal(QPoint(10, 10)));
    EXPECT_TRUE(form->MenuLoop1->isChecked());
    EXPECT_TRUE(form->MenuTopMost1->isChecked());
    form->PopupMenu1->close();
}

TEST_F(FormTest, OpenDialogFilterHasTheThreeEntries) {
    FormTestAccess access(*form);
    const QString filter = access.openDialogFilter();
    // The filter alternates label and pattern, separated by bars, with the patterns of one entry
    // separated by semicolons.
    EXPECT_TRUE(filter.startsWith("再生できそうなファイル|*.ivf;*.aif;*.aifc;*.aiff;*.asf;"));
    EXPECT_TRUE(filter.contains(";*.mp4;*.ogg;*.ogm;*.mkv;*.webm;"));
    EXPECT_TRUE(filter.endsWith(";*.flv;|VIDEO_TS.IFO|VIDEO_TS.IFO|すべてのファイル|*.*"));
    EXPECT_FALSE(filter.contains("*.m3u;"));
    // Every playable extension adds one asterisk, VIDEO_TS.IFO none, and the last entry's pattern
    // two. With 3 extensions the count would be 5. An extension missing from the filter or listed
    // twice changes the total.
    EXPECT_EQ(filter.count(QLatin1Char('*')), PlayableExtensions().size() + 2);
}

} // namespace
