// The real program as a screen reader sees it, driven with the keyboard alone:
// its accessible tree and events read over AT-SPI (libatspi, as Orca reads
// them) on an accessibility bus of the test's own, its keys typed by xdotool
// under a window manager.

// First: GLib's headers use a word that Qt makes a macro.
#include <atspi/atspi.h>

#include "ProgramSandbox.h"
#include "fixtures.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

using namido::test::fixture;

constexpr int kBound = 30000;
const QString kTitle = QStringLiteral("ナミド3 日本語版");
const char* const kLauncher = "/usr/libexec/at-spi-bus-launcher";

// ---- libatspi, held and read ----------------------------------------------------------

struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using Node = std::unique_ptr<AtspiAccessible, Unref>;

QString Take(gchar* text) {
    const QString taken = QString::fromUtf8(text);
    g_free(text);
    return taken;
}
QString Name(AtspiAccessible* node) {
    return Take(atspi_accessible_get_name(node, nullptr));
}
QString Role(AtspiAccessible* node) {
    return Take(atspi_accessible_get_role_name(node, nullptr));
}
QString Description(AtspiAccessible* node) {
    return Take(atspi_accessible_get_description(node, nullptr));
}
bool Has(AtspiAccessible* node, AtspiStateType state) {
    AtspiStateSet* states = atspi_accessible_get_state_set(node);
    const bool has = states && atspi_state_set_contains(states, state);
    if (states)
        g_object_unref(states);
    return has;
}
std::vector<Node> Children(AtspiAccessible* node) {
    std::vector<Node> children;
    const int count = atspi_accessible_get_child_count(node, nullptr);
    for (int i = 0; i < count; ++i)
        children.emplace_back(atspi_accessible_get_child_at_index(node, i, nullptr));
    std::erase_if(children, [](const Node& child) { return !child; });
    return children;
}
struct Value {
    double minimum = 0, maximum = 0, step = 0, current = 0;
};
std::optional<Value> ValueOf(AtspiAccessible* node) {
    AtspiValue* value = atspi_accessible_get_value_iface(node);
    if (!value)
        return std::nullopt;
    const Value read{atspi_value_get_minimum_value(value, nullptr),
                     atspi_value_get_maximum_value(value, nullptr),
                     atspi_value_get_minimum_increment(value, nullptr),
                     atspi_value_get_current_value(value, nullptr)};
    g_object_unref(value);
    return read;
}

// The first node below `root`, depth first, that has this name.
Node Find(AtspiAccessible* root, const QString& name) {
    for (Node& child : Children(root)) {
        if (Name(child.get()) == name)
            return std::move(child);
        if (Node found = Find(child.get(), name))
            return found;
    }
    return nullptr;
}

QStringList ActionNames(AtspiAccessible* node) {
    QStringList names;
    if (AtspiAction* action = atspi_accessible_get_action_iface(node)) {
        for (int i = 0, n = atspi_action_get_n_actions(action, nullptr); i < n; ++i)
            names.append(Take(atspi_action_get_action_name(action, i, nullptr)));
        g_object_unref(action);
    }
    return names;
}

// Delivers what libatspi has received; Qt's event loop may run on another
// main context.
bool WaitFor(const std::function<bool()>& condition, int bound = kBound) {
    return QTest::qWaitFor(
        [&] {
            while (g_main_context_iteration(nullptr, FALSE)) {
            }
            return condition();
        },
        bound);
}

// ---- Events, as a screen reader receives them -------------------------------------------

struct Heard {
    QString type;
    int detail = 0;
    QString name;
    QString role;
    Node source;
};
std::vector<Heard>* g_heard = nullptr;

void Hear(AtspiEvent* event, void*) {
    if (g_heard && event->source) {
        g_heard->push_back({QString::fromUtf8(event->type), event->detail1, Name(event->source),
                            Role(event->source),
                            Node(ATSPI_ACCESSIBLE(g_object_ref(event->source)))});
    }
    g_boxed_free(ATSPI_TYPE_EVENT, event);
}

const char* const kEventTypes[] = {
    "object:state-changed:focused",
    "object:state-changed:showing",
    "object:property-change:accessible-value",
    "object:property-change:accessible-description",
};

// ---- The desktop: a session bus with the accessibility bus, a window manager ----------

struct Desktop {
    namido::test::PrivateSessionBus bus;
    QProcess launcher;
    QProcess windowManager;
    AtspiEventListener* listener = nullptr;
    std::vector<Heard> heard;
    QString problem; // why the tests cannot run here

    Desktop() {
        if (bus.address().isEmpty()) {
            problem = "dbus-daemon did not start (Debian package dbus)";
            return;
        }
        if (!QFile::exists(kLauncher)) {
            problem = "no accessibility bus launcher (Debian package at-spi2-core)";
            return;
        }
        // libatspi and the program find the accessibility bus through this session bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
        launcher.start(kLauncher, {"--launch-immediately"});
        auto session = QDBusConnection::connectToBus(bus.address(), "accessibility-test");
        if (!QTest::qWaitFor(
                [&] { return session.interface()->isServiceRegistered("org.a11y.Bus").value(); },
                kBound)) {
            problem = "the accessibility bus did not start";
            return;
        }
        windowManager.start("openbox", {"--sm-disable"});
        if (!windowManager.waitForStarted(kBound)) {
            problem = "no window manager (Debian package openbox)";
            return;
        }
        atspi_init();
        // Listening before the program starts: Qt sends only what someone listens to.
        g_heard = &heard;
        listener = atspi_event_listener_new(&Hear, nullptr, nullptr);
        for (const char* type : kEventTypes)
            atspi_event_listener_register(listener, type, nullptr);
    }
    ~Desktop() {
        g_heard = nullptr;
        heard.clear();
        if (listener) {
            for (const char* type : kEventTypes)
                atspi_event_listener_deregister(listener, type, nullptr);
            g_object_unref(listener);
            atspi_exit();
        }
        for (QProcess* process : {&windowManager, &launcher}) {
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
            process->waitForFinished(5000);
        }
    }
};

// Runs xdotool, the X server's stand-in for a person at the keyboard.
QString Xdo(const QStringList& arguments) {
    QProcess xdo;
    xdo.start("xdotool", arguments);
    xdo.waitForFinished(kBound);
    return QString::fromUtf8(xdo.readAllStandardOutput()).trimmed();
}

class AccessibilityTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { desktop = new Desktop; }
    static void TearDownTestSuite() {
        delete desktop;
        desktop = nullptr;
    }

    void SetUp() override {
        if (!desktop->problem.isEmpty())
            GTEST_SKIP() << desktop->problem.toStdString();
        ASSERT_TRUE(sandbox.isValid());
        QProcessEnvironment& environment = sandbox.environment();
        environment.insert("DBUS_SESSION_BUS_ADDRESS", desktop->bus.address());
        environment.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        environment.remove("QT_QPA_PLATFORM");
        desktop->heard.clear();
    }
    void TearDown() override { desktop->heard.clear(); }

    // Starts the program and waits for its window in the accessible tree,
    // shown and active, the video area holding the keyboard focus.
    void Start(const QStringList& arguments) {
        sandbox.start(arguments);
        ASSERT_TRUE(sandbox.process().waitForStarted(kBound));
        const auto pid = guint(sandbox.process().processId());
        ASSERT_TRUE(WaitFor([&] {
            app = FindApplication(pid);
            return app != nullptr;
        })) << "the program never showed on the accessibility bus";
        // A screen reader's view is always fresh: nothing kept from before.
        atspi_accessible_set_cache_mask(app.get(), ATSPI_CACHE_NONE);
        ASSERT_TRUE(WaitFor([&] {
            window = Find(app.get(), kTitle);
            return window && Has(window.get(), ATSPI_STATE_SHOWING);
        }));
        QString id;
        ASSERT_TRUE(WaitFor([&] {
            id = Xdo({"search", "--pid", QString::number(pid), "--name", kTitle})
                     .section('\n', 0, 0);
            return !id.isEmpty();
        }));
        Xdo({"windowactivate", "--sync", id});
        ASSERT_TRUE(WaitFor([&] { return Focused("映像"); })) << Log().toStdString();
        desktop->heard.clear();
    }
    Node FindApplication(guint pid) const {
        Node desktopNode(atspi_get_desktop(0));
        for (Node& candidate : Children(desktopNode.get())) {
            if (atspi_accessible_get_process_id(candidate.get(), nullptr) == pid)
                return std::move(candidate);
        }
        return nullptr;
    }
    Node Control(const QString& name) const { return Find(window.get(), name); }
    bool Focused(const QString& name) const {
        const Node control = Control(name);
        return control && Has(control.get(), ATSPI_STATE_FOCUSED);
    }
    static void Keys(const QStringList& keys) { Xdo(QStringList{"key", "--delay", "150"} + keys); }

    // The names of what took the focus, in order, since the log was cleared.
    static QStringList FocusMoves() {
        QStringList names;
        for (const Heard& event : desktop->heard) {
            if (event.type == "object:state-changed:focused" && event.detail == 1)
                names.append(event.name);
        }
        return names;
    }
    static QString Log() {
        QStringList lines;
        for (const Heard& event : desktop->heard)
            lines.append(QString("%1 %2 [%3] %4")
                             .arg(event.type)
                             .arg(event.detail)
                             .arg(event.role, event.name));
        return lines.join('\n');
    }
    // Each key moves the focus to the next name.
    void WalkFocus(const QString& key, const QStringList& expected) {
        for (const QString& name : expected) {
            desktop->heard.clear();
            Keys({key});
            ASSERT_TRUE(WaitFor([&] { return FocusMoves().contains(name); }))
                << "waiting for " << name.toStdString() << ":\n"
                << Log().toStdString();
        }
    }
    // Whether a popup menu was heard to come to be shown, or to go.
    static bool MenuHeard(bool shown) {
        return std::any_of(desktop->heard.cbegin(), desktop->heard.cend(), [&](const Heard& e) {
            return e.type == "object:state-changed:showing" && e.detail == int(shown) &&
                   e.role == "popup menu";
        });
    }
    // What was announced, in order: the names of the notifications that came
    // to be shown, as a screen reader reads them.
    static QStringList Announcements() {
        QStringList names;
        for (const Heard& event : desktop->heard) {
            if (event.type == "object:state-changed:showing" && event.detail == 1 &&
                event.role == "notification")
                names.append(event.name);
        }
        return names;
    }
    // How many of the heard events are of this type and from this control.
    static qsizetype CountHeard(const QString& type, const QString& name = QString()) {
        return std::count_if(desktop->heard.cbegin(), desktop->heard.cend(), [&](const Heard& e) {
            return e.type == type && (name.isEmpty() || e.name == name);
        });
    }
    // The popup menus shown now, children of the application.
    std::vector<Node> OpenMenus() const {
        std::vector<Node> menus;
        for (Node& child : Children(app.get())) {
            if (Role(child.get()) == "popup menu" && Has(child.get(), ATSPI_STATE_SHOWING))
                menus.push_back(std::move(child));
        }
        return menus;
    }
    // The time display: the label whose text begins with a time.
    Node FindLabelWithTime() const {
        static const QRegularExpression kTime("^\\d+:\\d\\d:\\d\\d / ");
        std::function<Node(AtspiAccessible*)> search = [&](AtspiAccessible* node) -> Node {
            for (Node& child : Children(node)) {
                if (Role(child.get()) == "label" && kTime.match(Name(child.get())).hasMatch())
                    return std::move(child);
                if (Node found = search(child.get()))
                    return found;
            }
            return nullptr;
        };
        return search(window.get());
    }
    // Seconds of the time shown first on the display; -1 without one.
    int DisplayedSeconds() const {
        const Node label = FindLabelWithTime();
        if (!label)
            return -1;
        const QStringList hms = Name(label.get()).section(' ', 0, 0).split(':');
        return hms[0].toInt() * 3600 + hms[1].toInt() * 60 + hms[2].toInt();
    }

    static Desktop* desktop;
    namido::test::ProgramSandbox sandbox;
    Node app;
    Node window;
};

Desktop* AccessibilityTest::desktop = nullptr;

// A row of the table: role, name, then focusable, checked and the value range
// where they apply.
QString Row(AtspiAccessible* node) {
    QString row = Role(node) + " | " + Name(node);
    if (Has(node, ATSPI_STATE_FOCUSABLE))
        row += " | focusable";
    if (Has(node, ATSPI_STATE_CHECKED))
        row += " | checked";
    if (const std::optional<Value> value = ValueOf(node))
        row += QString(" | %1..%2 by %3").arg(value->minimum).arg(value->maximum).arg(value->step);
    return row;
}

// Every control of the window, depth first; the unnamed panels that only hold
// others are left out.
void Table(AtspiAccessible* node, QStringList& rows) {
    const QString role = Role(node);
    if (!((role == "filler" || role == "panel") && Name(node).isEmpty()))
        rows.append(Row(node));
    for (const Node& child : Children(node))
        Table(child.get(), rows);
}

TEST_F(AccessibilityTest, EveryControlHasARoleANameAndItsRange) {
    ASSERT_TRUE(sandbox.seedSettings("[SET]\r\nLOOP=1\r\n")); // one toggle down
    ASSERT_NO_FATAL_FAILURE(Start({}));
    QStringList rows;
    Table(window.get(), rows);
    const QStringList expected = {
        "frame | ナミド3 日本語版",
        "filler | 映像 | focusable",
        "slider | 再生位置 | focusable | 0..0 by 0.5",
        "push button | 再生",
        "push button | 停止",
        "check box | リピート | checked",
        "push button | スナップショット",
        "push button | 開く",
        "push button | 親フォルダを開く",
        "check box | フルスクリーン",
        "check box | 常に最前面",
        "slider | 音量 | focusable | 0..100 by 1",
        "label | V",
        "slider | 再生速度 | focusable | 0..100 by 1",
        "label | R",
        "slider | コントラスト | focusable | 0..100 by 1",
        "label | C",
        "slider | 明るさ | focusable | 0..100 by 1",
        "label | B",
        "slider | 色相 | focusable | 0..100 by 1",
        "label | H",
        "slider | 彩度 | focusable | 0..100 by 1",
        "label | S",
        "label | Reset",
        "push button | リセット | focusable",
        "label | ", // the time display, empty with nothing open
    };
    EXPECT_EQ(rows, expected) << rows.join('\n').toStdString();
}

TEST_F(AccessibilityTest, TabWalksTheControlsAndComesBackToTheVideo) {
    // The seek bar takes the focus only while a medium is open.
    ASSERT_NO_FATAL_FAILURE(Start({fixture("timed.mp4")}));
    ASSERT_TRUE(WaitFor([&] { return DisplayedSeconds() >= 0; }));
    ASSERT_NO_FATAL_FAILURE(WalkFocus("Tab", {"再生位置", "音量", "再生速度", "コントラスト",
                                              "明るさ", "色相", "彩度", "リセット", "映像"}));
    ASSERT_NO_FATAL_FAILURE(WalkFocus("shift+Tab", {"リセット", "彩度"}));
}

TEST_F(AccessibilityTest, AFocusedKnobTurnsWithTheArrowsAndTheSoundFollows) {
    ASSERT_NO_FATAL_FAILURE(Start({}));
    ASSERT_NO_FATAL_FAILURE(WalkFocus("Tab", {"音量"})); // no medium: the seek bar is left out
    Keys({"Down", "Down", "Down"});
    const Node volume = Control("音量");
    ASSERT_TRUE(volume);
    EXPECT_TRUE(WaitFor([&] { return ValueOf(volume.get()).value_or(Value{}).current == 97; }));
    // One value event per step, each from the knob.
    qsizetype changes = 0;
    EXPECT_TRUE(WaitFor([&] {
        changes = std::count_if(desktop->heard.cbegin(), desktop->heard.cend(), [](const Heard& e) {
            return e.type == "object:property-change:accessible-value" && e.name == "音量";
        });
        return changes >= 3;
    })) << Log().toStdString();
    EXPECT_EQ(changes, 3);
    // The player's volume on the desktop's sound applet, and in the settings file.
    auto session = QDBusConnection::connectToBus(desktop->bus.address(), "accessibility-mpris");
    QDBusMessage get =
        QDBusMessage::createMethodCall("org.mpris.MediaPlayer2.namido3", "/org/mpris/MediaPlayer2",
                                       "org.freedesktop.DBus.Properties", "Get");
    get.setArguments({"org.mpris.MediaPlayer2.Player", "Volume"});
    const QDBusMessage reply = session.call(get, QDBus::Block, kBound);
    ASSERT_FALSE(reply.arguments().isEmpty()) << reply.errorMessage().toStdString();
    EXPECT_DOUBLE_EQ(reply.arguments().first().value<QDBusVariant>().variant().toDouble(), 0.97);
    EXPECT_TRUE(WaitFor([&] { return sandbox.settings().contains("VOL=97"); }));
}

TEST_F(AccessibilityTest, TheContextMenuIsAPopupMenuOfItemsThatReportTheirMoves) {
    ASSERT_NO_FATAL_FAILURE(Start({}));
    Keys({"Escape"});
    // Opened: the menu comes to be shown.
    ASSERT_TRUE(WaitFor([&] { return MenuHeard(true); })) << Log().toStdString();
    // Each Down is told as the one item it highlights, the highlighted item
    // saying it has the focus: never the item before, never nothing.
    Node item;
    for (const QString highlighted : {"再生(P)", "停止(S)", "リピート(L)"}) {
        desktop->heard.clear();
        Keys({"Down"});
        ASSERT_TRUE(WaitFor([&] { return !FocusMoves().isEmpty(); })) << Log().toStdString();
        EXPECT_EQ(FocusMoves(), QStringList{highlighted}) << Log().toStdString();
        for (const Heard& event : desktop->heard) {
            if (event.type == "object:state-changed:focused" && event.detail == 1)
                item.reset(ATSPI_ACCESSIBLE(g_object_ref(event.source.get())));
        }
        ASSERT_TRUE(item);
        EXPECT_TRUE(Has(item.get(), ATSPI_STATE_FOCUSED)) << highlighted.toStdString();
    }
    const Node menu(atspi_accessible_get_parent(item.get(), nullptr));
    ASSERT_TRUE(menu);
    EXPECT_EQ(Role(menu.get()), "popup menu");
    QStringList items;
    // Each entry: its role (a check box when it can be checked), its caption
    // without "&", its check, whether it is grey, and what choosing it does.
    for (const Node& child : Children(menu.get())) {
        QString line = Role(child.get()) + " | " + Name(child.get());
        if (Has(child.get(), ATSPI_STATE_CHECKED))
            line += " | checked";
        if (Role(child.get()) != "separator" && !Has(child.get(), ATSPI_STATE_ENABLED))
            line += " | disabled";
        line += " | " + ActionNames(child.get()).join(',');
        items.append(line);
    }
    const QStringList expected = {
        "menu item | 再生(P) | Press",
        "menu item | 停止(S) | Press",
        "check box | リピート(L) | Press",
        "menu item | DVD操作(D) | ShowMenu",
        "menu item | 音声(A) | disabled | ShowMenu",
        "menu item | 字幕(J) | disabled | ShowMenu",
        "separator |  | ",
        "menu item | 開く(O)... | Press",
        "menu item | 次のファイル(K) | Press",
        "menu item | 前のファイル(B) | Press",
        "menu item | 履歴(H) | ShowMenu",
        "menu item | 親フォルダを開く(U) | Press",
        "menu item | コーデックの情報(I)... | disabled | Press",
        "separator |  | ",
        "menu item | 閉じる(X) | Press",
        "check box | コントロール表示(V) | checked | Press",
        "check box | 常に最前面(Z) | Press",
        "check box | フルスクリーン(F) | Press",
        "check box | 優先度高(T) | Press",
        "check box | 続きから再生(E) | Press",
        "menu item | フォント(N)... | Press",
        "menu item | 関連づけ(R)... | Press",
        "separator |  | ",
        "check box | スナップモード(M) | Press",
        "menu item | スナップショット(N) | Press",
        "separator |  | ",
        "menu item | 作者ホームページ(W)... | Press",
    };
    EXPECT_EQ(items, expected) << items.join('\n').toStdString();

    // Esc closes it: no longer shown, and the focus is back on the video.
    desktop->heard.clear();
    Keys({"Escape"});
    EXPECT_TRUE(WaitFor([&] { return MenuHeard(false); })) << Log().toStdString();
    EXPECT_TRUE(WaitFor([&] { return Focused("映像"); }));
}

TEST_F(AccessibilityTest, TheSeekBarSeeksByKeysAndTheDisplayFollows) {
    const QString clip = fixture("timed.mp4");
    ASSERT_NO_FATAL_FAILURE(Start({clip}));
    ASSERT_TRUE(WaitFor([&] { return DisplayedSeconds() >= 2; }));
    ASSERT_NO_FATAL_FAILURE(WalkFocus("Tab", {"再生位置"}));
    const Node seekBar = Control("再生位置");
    // Home: back to the start.
    Keys({"Home"});
    EXPECT_TRUE(WaitFor([&] { return DisplayedSeconds() >= 0 && DisplayedSeconds() <= 1; }));
    // Page Up four times: 5 s each, from where it plays.
    Keys({"Prior", "Prior", "Prior", "Prior"});
    EXPECT_TRUE(WaitFor([&] { return DisplayedSeconds() >= 20 && DisplayedSeconds() <= 25; }))
        << Name(FindLabelWithTime().get()).toStdString();
    // The thumb is read over the bus like the display, but follows the time
    // in a step of its own; a read that fails says 0.
    EXPECT_TRUE(WaitFor([&] { return ValueOf(seekBar.get()).value_or(Value{}).current >= 20; }))
        << "the thumb, in seconds: " << ValueOf(seekBar.get()).value_or(Value{}).current;
    // The seek bar tells its time; the display tells the file's path and streams.
    const Node display = FindLabelWithTime();
    EXPECT_TRUE(WaitFor([&] {
        return Description(seekBar.get()) == Name(display.get()).section('\n', 0, 0);
    })) << Description(seekBar.get()).toStdString();
    EXPECT_TRUE(Description(display.get()).startsWith(clip + "\n"))
        << Description(display.get()).toStdString();
}

// A screen reader reviewing the screen walks the tree from the application:
// the open menus are there, beside the window, and gone once closed.
TEST_F(AccessibilityTest, TheOpenMenusAreChildrenOfTheApplication) {
    ASSERT_NO_FATAL_FAILURE(Start({}));
    const auto openMenus = [&] { return OpenMenus(); };
    EXPECT_TRUE(openMenus().empty());
    Keys({"Escape"});
    ASSERT_TRUE(WaitFor([&] { return openMenus().size() == 1; })) << Log().toStdString();
    ASSERT_NO_FATAL_FAILURE(WalkFocus("Down", {"再生(P)", "停止(S)", "リピート(L)", "DVD操作(D)"}));
    const Node menu = std::move(openMenus().front());
    EXPECT_EQ(Children(menu.get()).size(), 27u);
    const Node parent(atspi_accessible_get_parent(menu.get(), nullptr));
    ASSERT_TRUE(parent);
    EXPECT_EQ(Role(parent.get()), "application");
    // The highlighted entry is found from the application too.
    const Node highlighted = Find(menu.get(), "DVD操作(D)");
    ASSERT_TRUE(highlighted);
    EXPECT_TRUE(Has(highlighted.get(), ATSPI_STATE_FOCUSED));
    // Its submenu opens beside it, a menu of the application as well.
    Keys({"Right"});
    EXPECT_TRUE(WaitFor([&] { return openMenus().size() == 2; })) << Log().toStdString();
    Keys({"Escape", "Escape"});
    EXPECT_TRUE(WaitFor([&] { return openMenus().empty(); })) << Log().toStdString();
}

// The tracks fixture (scripts/make-track-fixtures): two audio streams and
// two subtitle streams. The 音声 submenu lists them as entries a screen
// reader reads with their checks; a choice, by the menu or by a key, is
// announced once, as the picture says it.
TEST_F(AccessibilityTest, TheTrackEntriesReadWithTheirChecksAndAChoiceIsAnnouncedOnce) {
    ASSERT_NO_FATAL_FAILURE(Start({fixture("tracks/tracks.mkv")}));
    ASSERT_TRUE(WaitFor([&] { return DisplayedSeconds() >= 0; })) << Log().toStdString();
    const auto openMenus = [&] { return OpenMenus(); };
    Keys({"Escape"});
    ASSERT_TRUE(WaitFor([&] { return openMenus().size() == 1; })) << Log().toStdString();
    ASSERT_NO_FATAL_FAILURE(
        WalkFocus("Down", {"再生(P)", "停止(S)", "リピート(L)", "DVD操作(D)", "音声(A)"}));
    ASSERT_NO_FATAL_FAILURE(WalkFocus("Right", {"1: 日本語 — AAC 2ch"}));
    std::vector<Node> menus = openMenus();
    ASSERT_EQ(menus.size(), 2u);
    const Node& audio = Find(menus[0].get(), "音声(A)") ? menus[1] : menus[0];
    QStringList entries;
    for (const Node& child : Children(audio.get())) {
        QString line = Role(child.get()) + " | " + Name(child.get());
        if (Has(child.get(), ATSPI_STATE_CHECKED))
            line += " | checked";
        entries.append(line);
    }
    EXPECT_EQ(entries, QStringList({"menu item | 1: 日本語 — AAC 2ch | checked",
                                    "menu item | 2: 英語 Commentary — AAC 1ch"}))
        << entries.join('\n').toStdString();

    ASSERT_NO_FATAL_FAILURE(WalkFocus("Down", {"2: 英語 Commentary — AAC 1ch"}));
    desktop->heard.clear();
    Keys({"Return"});
    ASSERT_TRUE(WaitFor([&] { return !Announcements().isEmpty(); })) << Log().toStdString();
    EXPECT_EQ(Announcements(), QStringList{"音声 2: 英語 Commentary — AAC 1ch"})
        << Log().toStdString();

    desktop->heard.clear();
    Keys({"j"});
    ASSERT_TRUE(WaitFor([&] { return !Announcements().isEmpty(); })) << Log().toStdString();
    EXPECT_EQ(Announcements(), QStringList{"字幕 2: 英語 — テキスト"}) << Log().toStdString();
}

// While a file plays, nothing the bar or the display sends would be read out
// twice a second: no value and no description changes. The bar's value is
// the thumb's time in seconds, and its description reads that time.
TEST_F(AccessibilityTest, WhilePlayingTheSeekBarAndTheDisplayStayQuiet) {
    ASSERT_NO_FATAL_FAILURE(Start({fixture("timed.mp4")}));
    ASSERT_TRUE(WaitFor([&] { return DisplayedSeconds() >= 1; }));
    // The display's description changes once, when the file's streams are
    // known: that is no refresh.
    ASSERT_TRUE(WaitFor([&] {
        const Node display = FindLabelWithTime();
        return display && Description(display.get()).contains("\nVideo:");
    }));
    ASSERT_NO_FATAL_FAILURE(WalkFocus("Tab", {"再生位置"}));
    const int from = DisplayedSeconds();
    desktop->heard.clear();
    ASSERT_TRUE(WaitFor([&] { return DisplayedSeconds() >= from + 5; }));
    EXPECT_EQ(CountHeard("object:property-change:accessible-value", "再生位置"), 0)
        << Log().toStdString();
    EXPECT_EQ(CountHeard("object:property-change:accessible-description"), 0)
        << Log().toStdString();

    const Node seekBar = Control("再生位置");
    const int shownBefore = DisplayedSeconds();
    const Value value = ValueOf(seekBar.get()).value_or(Value{});
    const int shownAfter = DisplayedSeconds();
    EXPECT_DOUBLE_EQ(value.step, 0.5);
    EXPECT_DOUBLE_EQ(value.maximum, 120);
    EXPECT_GE(value.current, shownBefore - 1);
    EXPECT_LE(value.current, shownAfter + 1);
    static const QRegularExpression kTimeOfLength("^0:00:\\d\\d / 0:02:00$");
    EXPECT_TRUE(kTimeOfLength.match(Description(seekBar.get())).hasMatch())
        << Description(seekBar.get()).toStdString();
}

// Seconds of a time read "H:MM:SS / ..."; -1 for anything else.
int SecondsOf(const QString& said) {
    static const QRegularExpression kTime("^(\\d+):(\\d\\d):(\\d\\d) / ");
    const QRegularExpressionMatch time = kTime.match(said);
    if (!time.hasMatch())
        return -1;
    return time.captured(1).toInt() * 3600 + time.captured(2).toInt() * 60 +
           time.captured(3).toInt();
}

TEST_F(AccessibilityTest, ASeekIsAnnouncedOnceItHasLanded) {
    ASSERT_NO_FATAL_FAILURE(Start({fixture("timed.mp4")}));
    ASSERT_TRUE(WaitFor([&] { return DisplayedSeconds() >= 1; }));
    ASSERT_NO_FATAL_FAILURE(WalkFocus("Tab", {"再生位置"}));
    desktop->heard.clear();
    const int before = DisplayedSeconds();
    Keys({"Prior"}); // 5 s on, sought when the key is let go
    ASSERT_TRUE(WaitFor([&] { return !Announcements().isEmpty(); })) << Log().toStdString();
    const QString said = Announcements().first();
    const int landed = SecondsOf(said);
    EXPECT_GE(landed, before + 4) << said.toStdString();
    EXPECT_LE(landed, before + 8) << said.toStdString();
    EXPECT_TRUE(said.endsWith(" / 0:02:00")) << said.toStdString();
    // Once: not again while it plays on from there.
    ASSERT_TRUE(WaitFor([&] { return DisplayedSeconds() >= landed + 3; }));
    EXPECT_EQ(Announcements().size(), 1) << Log().toStdString();
    EXPECT_TRUE(Focused("再生位置"));
}

// T has the time display read out, wherever the keyboard is in the window:
// the time and the length, the file's name, the picture's size.
TEST_F(AccessibilityTest, TheTimeKeyAnnouncesTheTimeDisplay) {
    ASSERT_NO_FATAL_FAILURE(Start({fixture("timed.mp4")}));
    ASSERT_TRUE(WaitFor([&] { return DisplayedSeconds() >= 1; }));
    for (const QString focused : {"映像", "再生位置", "音量"}) {
        if (!Focused(focused)) {
            ASSERT_NO_FATAL_FAILURE(WalkFocus("Tab", {focused}));
        }
        desktop->heard.clear();
        const int before = DisplayedSeconds();
        Keys({"t"});
        ASSERT_TRUE(WaitFor([&] { return !Announcements().isEmpty(); }))
            << focused.toStdString() << ":\n"
            << Log().toStdString();
        const QStringList lines = Announcements().first().split('\n');
        ASSERT_EQ(lines.size(), 3) << Announcements().first().toStdString();
        EXPECT_GE(SecondsOf(lines[0]), before);
        EXPECT_LE(SecondsOf(lines[0]), before + 5) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].endsWith(" / 0:02:00")) << lines[0].toStdString();
        EXPECT_EQ(lines[1], "timed.mp4");
        EXPECT_EQ(lines[2], "160x120");
        EXPECT_TRUE(Focused(focused)) << "the announcement took the focus";
    }
}

// The generated DVD (scripts/make-dvd-fixture): a still menu whose right-hand
// button plays title 2, the title with four chapters.
TEST_F(AccessibilityTest, ADvdMenuButtonChosenWithTheKeysPlaysItsTitle) {
    ASSERT_NO_FATAL_FAILURE(Start({fixture("dvd/VIDEO_TS/VIDEO_TS.IFO")}));
    const auto display = [&] {
        const Node label = FindLabelWithTime();
        return label ? Name(label.get()) : QString();
    };
    ASSERT_TRUE(WaitFor([&] { return display().contains("\n0/0\n"); })) << "the menu";
    // The still may take a moment to take the keys: again until the title plays.
    EXPECT_TRUE(WaitFor([&] {
        if (!display().contains("/4\n"))
            Keys({"Right", "Return"});
        return WaitFor([&] { return display().contains("\n1/4\n"); }, 2000);
    })) << display().toStdString();
    // The bar follows the title's time in seconds without a word.
    const int from = DisplayedSeconds();
    desktop->heard.clear();
    ASSERT_TRUE(WaitFor([&] { return DisplayedSeconds() >= from + 3; })) << display().toStdString();
    EXPECT_EQ(CountHeard("object:property-change:accessible-value", "再生位置"), 0)
        << Log().toStdString();
    const Node seekBar = Control("再生位置");
    ASSERT_TRUE(seekBar);
    const Value value = ValueOf(seekBar.get()).value_or(Value{});
    EXPECT_DOUBLE_EQ(value.step, 1);
    EXPECT_GE(value.maximum, 19);
    EXPECT_LE(value.maximum, 21);
}

} // namespace
