// The real program on a real X server: what a person sees on the screen.

#include "ProgramSandbox.h"
#include "colours.h"
#include "fixtures.h"
#include "unicode/TextCodecs.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

namespace {

using namido::test::WindowGeometry;
using namido::test::Xdo;

constexpr int kBound = 30000;

// The program runs from a folder of its own, so its settings file is its own,
// with a desktop session of its own for the hand-off socket.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        program = temp.filePath("namido3");
        ASSERT_TRUE(QFile::copy(namido::test::binaryDir() + "/src/app/namido3", program));
        QDir(temp.path()).mkdir("runtime");
        QFile::setPermissions(temp.filePath("runtime"), QFileDevice::ReadOwner |
                                                            QFileDevice::WriteOwner |
                                                            QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", temp.filePath("runtime"));
        env.insert("XDG_DATA_HOME", temp.filePath("data"));
        env.remove("QT_QPA_PLATFORM");
        process.setProcessEnvironment(env);
    }
    void TearDown() override {
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished(5000);
    }
    QImage Screen() const {
        return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
            QImage::Format_RGB32);
    }
    // The part of the screen where the window's video area is.
    QImage VideoArea() const { return Screen().copy(0, 0, 580, 391); }
    // Why a window of the program may be missing: whether it still runs, and
    // what it said.
    std::string ProgramReport() {
        QString report = process.state() == QProcess::NotRunning
                             ? QStringLiteral("the program ended with %1").arg(process.exitCode())
                             : QStringLiteral("the program runs");
        const QByteArray said = process.readAllStandardError().right(4000);
        if (!said.isEmpty())
            report += QStringLiteral(", its error output:\n") + QString::fromLocal8Bit(said);
        return report.toStdString();
    }

    QTemporaryDir temp;
    QString program;
    QProcess process;
};

int CountPixels(const QImage& image, const std::function<bool(QRgb)>& wanted) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            count += wanted(line[x]);
    }
    return count;
}

bool IsBarYellow(QRgb c) {
    return qRed(c) > 150 && qGreen(c) > 150 && qBlue(c) < 80;
}
// The time display's lime, also under the seek bar's preview.
bool IsLime(QRgb c) {
    return qGreen(c) > 200 && qRed(c) < 80 && qBlue(c) < 80;
}
bool IsNoiseGrey(QRgb c) {
    const int v = qRed(c);
    return v == qGreen(c) && v == qBlue(c) && (v == 128 || v == 192 || v == 255);
}

TEST_F(ProgramTest, AClipGivenOnTheCommandLinePlaysInTheVideoArea) {
    process.start(program, {namido::test::fixture("clip.mp4")});
    // The colour bars of the clip, not grey noise: a yellow bar a fifth as
    // wide as the picture.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return CountPixels(VideoArea(), IsBarYellow) > 580 * 391 / 20; }, kBound));
}

// A first start on a Japanese desktop, whose default font (Noto Sans CJK)
// spaces its lines half as high again as its letters: the time display shows
// all three of its lines whole, the last one not cut by the display's edge.
TEST_F(ProgramTest, OnAJapaneseDesktopTheTimeDisplaysThreeLinesShowWhole) {
    QProcessEnvironment env = process.processEnvironment();
    env.insert("LANG", "ja_JP.UTF-8");
    env.remove("LC_ALL");
    process.setProcessEnvironment(env);
    process.start(program, {namido::test::fixture("clip.mp4")});
    // The display as designed: its panel right of the knobs in the lower row.
    const auto display = [&] { return Screen().copy(357, 420, 217, 42); };
    std::vector<std::pair<int, int>> bands;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            bands = namido::test::limeInkBands(display());
            return bands.size() == 3;
        },
        kBound))
        << bands.size() << " lines seen";
    ASSERT_FALSE(bands.empty());
    EXPECT_LT(bands.back().second, 41) << "the last line runs into the bottom edge";
}

TEST_F(ProgramTest, WithNothingOpenTheVideoAreaShowsMovingNoise) {
    process.start(program, {});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return CountPixels(VideoArea(), IsNoiseGrey) > 580 * 391 / 2; }, kBound));
    const QImage first = VideoArea();
    EXPECT_TRUE(QTest::qWaitFor([&] { return VideoArea() != first; }, kBound));
    EXPECT_EQ(CountPixels(first, IsBarYellow), 0);
}

// The first window that meets xdotool's search criteria, searched again until one
// shows: xdotool's own waiting (--sync) gives up at an X error when a window
// goes away in the middle of its search, as popups and boxes do.
QString FindWindow(const QStringList& criteria) {
    QString found;
    (void)QTest::qWaitFor(
        [&] {
            found = Xdo(QStringList{"search"} + criteria).section('\n', 0, 0);
            return !found.isEmpty();
        },
        kBound);
    return found;
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString WindowProperties(const QString& window) {
    QProcess xprop;
    xprop.start("xprop", {"-id", window, "_NET_WM_ICON", "WM_CLASS"});
    xprop.waitForFinished(kBound);
    return QString::fromUtf8(xprop.readAllStandardOutput());
}

// Task bars take the icon from the window and match the window to the
// program's desktop entry.
TEST_F(ProgramTest, TheWindowCarriesTheProgramIconAndItsDesktopEntry) {
    process.start(program, {});
    const QString window = FindWindow({"--name", "ナミド3 日本語版"});
    ASSERT_FALSE(window.isEmpty()) << ProgramReport();
    QString properties;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            properties = WindowProperties(window);
            return properties.contains("Icon (32 x 32)");
        },
        kBound))
        << properties.left(2000).toStdString();
    // On X11 the class names the desktop entry.
    EXPECT_TRUE(properties.contains("WM_CLASS(STRING) = \"namido3\", \"namido3\""));
}

TEST_F(ProgramTest, ARestartKeepsOptionsVolumeFontAndRectangle) {
    const QString settings = temp.filePath("namido3.ini");
    {
        QFile seed(settings);
        ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
        seed.write("[FONT]\r\nSIZE=14\r\nBOLD=1\r\n"
                   "[RECT]\r\nTOP=100\r\nLEFT=150\r\nRIGHT=600\r\nBOTTOM=500\r\n"
                   "[MINE]\r\nKEEP=1\r\n");
    }
    // First run: the stored rectangle applies; three steps down on the volume,
    // repeat on, control panel off, then closed from the menu (Esc, X).
    process.start(program, {});
    const QString window = FindWindow({"--name", "ナミド3 日本語版"});
    ASSERT_FALSE(window.isEmpty()) << ProgramReport();
    EXPECT_TRUE(QTest::qWaitFor([&] { return WindowGeometry(window) == QRect(150, 100, 600, 500); },
                                kBound));
    Xdo({"windowfocus", "--sync", window});
    Xdo({"key", "--delay", "50", "shift+v", "shift+v", "shift+v", "ctrl+l", "F10"});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QByteArray text = ReadAll(settings);
            return text.contains("LOOP=1") && text.contains("CONTROL=0") && text.contains("VOL=97");
        },
        kBound))
        << ReadAll(settings).toStdString();
    Xdo({"key", "--delay", "200", "Escape", "x"});
    ASSERT_TRUE(process.waitForFinished(kBound));

    // Second run: everything as it was left.
    process.start(program, {});
    const QString again = FindWindow({"--name", "ナミド3 日本語版"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return WindowGeometry(again) == QRect(150, 100, 600, 500); },
                                kBound));
    // No control panel: noise down to the window's bottom edge.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QImage bottom = Screen().copy(150, 100 + 480, 600, 20);
            return CountPixels(bottom, IsNoiseGrey) > 600 * 20 / 2;
        },
        kBound));
    Xdo({"windowfocus", "--sync", again});
    Xdo({"key", "--delay", "200", "Escape", "x"});
    ASSERT_TRUE(process.waitForFinished(kBound));
    const QByteArray text = ReadAll(settings);
    for (const char* line :
         {"LOOP=1\r\n", "CONTROL=0\r\n", "VOL=97\r\n", "SIZE=14\r\n", "BOLD=1\r\n", "TOP=100\r\n",
          "LEFT=150\r\n", "RIGHT=600\r\n", "BOTTOM=500\r\n", "[MINE]\r\nKEEP=1\r\n"})
        EXPECT_TRUE(text.contains(line)) << line;
}

// ---- Command lines that once went wrong ----------------------------------------

// True once the settings file's history holds `path`.
bool WaitForHistoryEntry(const QString& settings, const QString& path) {
    const QByteArray entry = "=" + namido::EncodeUtf7(path) + "\r\n";
    return QTest::qWaitFor([&] { return ReadAll(settings).contains(entry); }, kBound);
}

QString CopyOf(const QString& fixture, const QString& path) {
    QFile::remove(path);
    EXPECT_TRUE(QFile::copy(namido::test::fixture(fixture), path));
    return path;
}

TEST_F(ProgramTest, AFileThatCannotOpenKeepsTheRestOfTheCommandLine) {
    const QString text = temp.filePath("text.mp4");
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("This is not a video.\n").repeated(50));
    }
    const QString a = CopyOf("clip.mp4", temp.filePath("a.mp4"));
    const QString b = CopyOf("clip.ogg", temp.filePath("b.ogg"));
    process.start(program, {text, a, b});
    // The error box for the text, captioned with the program's title; once it
    // is closed the queue goes on with the files that came back.
    const QString box = FindWindow({"--name", "^ナミド3$"});
    ASSERT_FALSE(box.isEmpty()) << ProgramReport();
    Xdo({"windowfocus", "--sync", box});
    Xdo({"key", "Return"});
    EXPECT_TRUE(WaitForHistoryEntry(temp.filePath("namido3.ini"), a));
    EXPECT_TRUE(WaitForHistoryEntry(temp.filePath("namido3.ini"), b));
}

// Where the lime digits of the time display are, across the control panel
// below the video area.
int TimeDisplayCentre(const QImage& wholeScreen) {
    const QImage screen = wholeScreen.copy(0, 395, 800, 200);
    int left = screen.width();
    int right = -1;
    for (int y = 0; y < screen.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        for (int x = 0; x < screen.width(); ++x) {
            if (qGreen(line[x]) > 200 && qRed(line[x]) < 80 && qBlue(line[x]) < 80) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return right < 0 ? -1 : (left + right) / 2;
}

// Files named like Qt's own options are files: "-reverse" does not mirror the
// window and "-platform" does not take the next file as a platform's name.
TEST_F(ProgramTest, FilesNamedLikeQtOptionsAreOpenedAsFiles) {
    const QString settings = temp.filePath("namido3.ini");
    process.setWorkingDirectory(temp.path());
    process.start(program, {CopyOf("clip.mp4", temp.filePath("plain.mp4"))});
    ASSERT_TRUE(WaitForHistoryEntry(settings, temp.filePath("plain.mp4")));
    int plain = -1;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (plain = TimeDisplayCentre(Screen())) >= 0; }, kBound));
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(kBound));

    CopyOf("clip.mp4", temp.filePath("-reverse"));
    process.start(program, {"-reverse"});
    ASSERT_TRUE(WaitForHistoryEntry(settings, temp.filePath("-reverse")));
    int reversed = -1;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (reversed = TimeDisplayCentre(Screen())) >= 0; }, kBound));
    EXPECT_NEAR(reversed, plain, 60);
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(kBound));

    const QString clip = CopyOf("clip.mp4", temp.filePath("clip.mp4"));
    process.start(program, {"-platform", clip});
    EXPECT_TRUE(WaitForHistoryEntry(settings, clip));
    EXPECT_EQ(process.state(), QProcess::Running);
}

bool IsQuadrantRed(QRgb c) {
    return qRed(c) > 180 && qGreen(c) < 70 && qBlue(c) < 40;
}

bool HasTransientParent(const QString& window) {
    QProcess prop;
    prop.start("xprop", {"-id", window, "WM_TRANSIENT_FOR"});
    prop.waitForFinished(kBound);
    return !QString::fromUtf8(prop.readAllStandardOutput()).contains("not found");
}

TEST_F(ProgramTest, InSnapModeCtrlCShowsTheFrameInAWindowOfItsOwnThatDoesNotHoldTheProgram) {
    {
        QFile seed(temp.filePath("namido3.ini"));
        ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
        seed.write("[SET]\r\nSNAP=1\r\n");
    }
    process.start(program, {namido::test::fixture("colours.mkv")});
    const QString window = FindWindow({"--name", "ナミド3 日本語版"});
    ASSERT_FALSE(window.isEmpty()) << ProgramReport();
    // The red quadrant on screen, a quarter of the (shrunk) picture.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return CountPixels(VideoArea(), IsQuadrantRed) > 580 * 387 / 5; }, kBound));
    Xdo({"windowfocus", "--sync", window});
    Xdo({"key", "ctrl+c"});
    const QString snap = FindWindow({"--name", "スナップショット"});
    ASSERT_FALSE(snap.isEmpty()) << ProgramReport();
    EXPECT_FALSE(HasTransientParent(snap)) << "a window of its own, with its own taskbar entry";
    // 720x480 below the menu bar, as the video itself, not as the main window showed it.
    QRect area;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            area = WindowGeometry(snap);
            return area.width() == 720 && area.height() > 480;
        },
        kBound))
        << area.width() << "x" << area.height();
    EXPECT_LT(area.height(), 480 + 60) << "a menu bar and the picture";
    const QRect picture(area.x(), area.bottom() + 1 - 480, 720, 480);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return CountPixels(Screen().copy(picture), IsQuadrantRed) == 360 * 240; }, kBound));

    // Closing the main window (the first close only closes the medium) ends
    // the program, snapshot window and all.
    Xdo({"windowfocus", "--sync", window});
    Xdo({"key", "--delay", "200", "Escape", "x"});
    Xdo({"windowfocus", "--sync", window});
    Xdo({"key", "--delay", "200", "Escape", "x"});
    EXPECT_TRUE(process.waitForFinished(kBound));
}

bool IsDvdMenuGrey(QRgb c) {
    return std::abs(qRed(c) - 0x80) < 24 && std::abs(qGreen(c) - 0x80) < 24 &&
           std::abs(qBlue(c) - 0x80) < 24;
}

// The generated DVD (scripts/make-dvd-fixture): its grey still menu, then a
// click on the right-hand button plays title 2, whose first chapter is yellow;
// also from where a Japanese desktop keeps videos, a folder whose name has a
// blank and Japanese letters.
class ProgramDvdTest : public ProgramTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ProgramDvdTest, ADvdMenuButtonClickedWithTheMousePlaysItsTitle) {
    process.start(program, {namido::test::fixture(QString::fromUtf8(GetParam()))});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return CountPixels(VideoArea(), IsDvdMenuGrey) > 580 * 391 / 3; }, kBound));
    // The 4:3 picture is letter-boxed in the 580x391 video area: 521 pixels
    // wide from x = 29; the button's centre is at (520, 340) of 720x480.
    const QString x = QString::number(29 + 520 * 521 / 720);
    const QString y = QString::number(340 * 391 / 480);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            Xdo({"mousemove", "--sync", x, y, "click", "1"});
            return QTest::qWaitFor(
                [&] { return CountPixels(VideoArea(), IsBarYellow) > 580 * 391 / 3; }, 2000);
        },
        kBound));
}

INSTANTIATE_TEST_SUITE_P(Volumes, ProgramDvdTest,
                         ::testing::Values("dvd/VIDEO_TS/VIDEO_TS.IFO",
                                           "ビデオ/my dvd/VIDEO_TS/VIDEO_TS.IFO"));

// The same program under a window manager, which frames, places and closes
// its windows as on a desktop.
class ProgramUnderWindowManagerTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        windowManager = std::make_unique<namido::test::WindowManager>();
        ASSERT_TRUE(windowManager->isRunning()) << "openbox";
    }
    void TearDown() override {
        ProgramTest::TearDown();
        windowManager.reset();
    }
    static QString Property(const QString& window, const QString& name) {
        return namido::test::WindowProperty(window, name);
    }
    // The window's outer rectangle, its frame included; empty until it is framed.
    static QRect OuterRectangle(const QString& window) {
        const QString extents = Property(window, "_NET_FRAME_EXTENTS").section('=', 1);
        const QStringList sides = extents.split(',', Qt::SkipEmptyParts);
        if (sides.size() != 4)
            return QRect();
        const int left = sides[0].toInt();
        const int right = sides[1].toInt();
        const int top = sides[2].toInt();
        const int bottom = sides[3].toInt();
        if (left + right + top + bottom == 0)
            return QRect();
        const QRect inner = WindowGeometry(window);
        return inner.adjusted(-left, -top, right, bottom);
    }
    static bool IsShown(const QString& window) {
        QProcess info;
        info.start("xwininfo", {"-id", window});
        info.waitForFinished(kBound);
        return info.readAllStandardOutput().contains("IsViewable");
    }
    QString StartAndWaitFramed(const QStringList& files, QRect& outer) {
        process.start(program, files);
        EXPECT_TRUE(process.waitForStarted(kBound));
        const QString window = FindWindow(
            {"--pid", QString::number(process.processId()), "--name", "ナミド3 日本語版"});
        EXPECT_FALSE(window.isEmpty()) << ProgramReport();
        // Framed and placed: two readings in a row agree.
        QRect previous;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                outer = OuterRectangle(window);
                return !outer.isEmpty() && std::exchange(previous, outer) == outer;
            },
            kBound));
        return window;
    }
    // F11 once the keyboard is the program's (the window manager marks a
    // window active before the X server moves the input focus, and a key
    // sent in between goes to the desktop), then waits for the window to be
    // shown or hidden, and for the window that comes up to take the keyboard.
    void ToggleFullScreen(const QString& window, bool shown) {
        const QString pid = QString::number(process.processId());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return Xdo({"getwindowfocus", "getwindowpid"}) == pid;
            },
            kBound));
        Xdo({"key", "F11"});
        ASSERT_TRUE(QTest::qWaitFor([&] { return IsShown(window) == shown; }, kBound));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return (Xdo({"getactivewindow"}) == window) == shown; }, kBound));
    }
    QRect StoredRectangle() const {
        const QString text = QString::fromLatin1(ReadAll(temp.filePath("namido3.ini")));
        auto value = [&](const QString& key) {
            const qsizetype at = text.indexOf("\r\n" + key + "=");
            return at < 0 ? -1 : text.mid(at + key.size() + 3).section("\r\n", 0, 0).toInt();
        };
        return QRect(value("LEFT"), value("TOP"), value("RIGHT"), value("BOTTOM"));
    }

    std::unique_ptr<namido::test::WindowManager> windowManager;
};

// F11 twice brings the window back where it was; a close from full screen
// ends the program (the first close with a clip open only closes the clip)
// and stores the normal window's rectangle.
TEST_F(ProgramUnderWindowManagerTest, ClosingFromFullScreenEndsTheProgramWhereItWas) {
    const struct {
        const char* name;
        QByteArray settings;
        QStringList files;
        QStringList closeKeys;
    } cases[] = {
        {"nothing open, 閉じる(&X)", "", {}, {"Escape", "x"}},
        {"a stored place, 閉じる(&X)",
         "[RECT]\r\nTOP=100\r\nLEFT=150\r\nRIGHT=600\r\nBOTTOM=500\r\n",
         {},
         {"Escape", "x"}},
        {"a clip open, Alt+F4 twice",
         "",
         {namido::test::fixture("clip.mp4")},
         {"alt+F4", "alt+F4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.settings.isEmpty()) {
            QFile seed(temp.filePath("namido3.ini"));
            ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
            seed.write(c.settings);
        }
        QRect outer;
        const QString window = StartAndWaitFramed(c.files, outer);
        ASSERT_FALSE(outer.isEmpty());
        Xdo({"windowactivate", "--sync", window});
        ASSERT_NO_FATAL_FAILURE(ToggleFullScreen(window, false));
        ASSERT_NO_FATAL_FAILURE(ToggleFullScreen(window, true));
        EXPECT_TRUE(QTest::qWaitFor([&] { return OuterRectangle(window) == outer; }, kBound))
            << "came back at " << OuterRectangle(window).y() << " instead of " << outer.y();

        ASSERT_NO_FATAL_FAILURE(ToggleFullScreen(window, false));
        QStringList keys = {"key", "--delay", "400"};
        keys += c.closeKeys;
        Xdo(keys);
        EXPECT_TRUE(process.waitForFinished(kBound));
        EXPECT_EQ(StoredRectangle(), outer);
        process.kill();
        process.waitForFinished(kBound);
        QFile::remove(temp.filePath("namido3.ini"));
    }
}

// A width or height of 0 or less in a hand-edited or damaged settings file
// gives the window its smallest size: it is shown, never a sliver.
TEST_F(ProgramUnderWindowManagerTest, ASizeOfZeroOrLessGivesTheSmallestWindow) {
    for (const char* size : {"RIGHT=0\r\nBOTTOM=500", "RIGHT=-3\r\nBOTTOM=500",
                             "RIGHT=600\r\nBOTTOM=-10", "RIGHT=0\r\nBOTTOM=0"}) {
        SCOPED_TRACE(size);
        QFile seed(temp.filePath("namido3.ini"));
        ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
        seed.write(QByteArray("[RECT]\r\nTOP=100\r\nLEFT=150\r\n") + size + "\r\n");
        seed.close();
        QRect outer;
        const QString window = StartAndWaitFramed({}, outer);
        ASSERT_FALSE(outer.isEmpty());
        EXPECT_TRUE(IsShown(window));
        // The smallest size the window takes, as it tells the window manager.
        const QString hints = Property(window, "WM_NORMAL_HINTS");
        const QStringList smallest =
            hints.section("minimum size:", 1).section('\n', 0, 0).split(" by ");
        ASSERT_EQ(smallest.size(), 2) << hints.toStdString();
        const QSize minimum(smallest[0].trimmed().toInt(), smallest[1].trimmed().toInt());
        EXPECT_GT(minimum.width(), 300);
        EXPECT_GT(minimum.height(), 70);
        const QRect inner = WindowGeometry(window);
        EXPECT_GE(inner.width(), minimum.width());
        EXPECT_GE(inner.height(), minimum.height());
        process.kill();
        process.waitForFinished(kBound);
        QFile::remove(temp.filePath("namido3.ini"));
    }
}

// With no rectangle stored, a save during the run keeps the window's place as
// the window manager framed it, so that a run that is killed starts there again.
TEST_F(ProgramUnderWindowManagerTest, WithoutAStoredRectangleSavesKeepTheFramedPlace) {
    QRect outer;
    const QString window = StartAndWaitFramed({}, outer);
    ASSERT_FALSE(outer.isEmpty());
    ASSERT_NE(outer.topLeft(), QPoint(0, 0)) << "the frame moves the window off the corner";
    Xdo({"windowactivate", "--sync", window});
    Xdo({"key", "F10"}); // the control panel off: a save
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return ReadAll(temp.filePath("namido3.ini")).contains("CONTROL=0"); }, kBound));
    process.kill();
    process.waitForFinished(kBound);
    EXPECT_EQ(StoredRectangle(), outer);
}

// Always on top switched from the context menu while a clip plays keeps the
// window where it is, and the close stores that place: rebuilding the native
// window for the switch would place it anew without its frame, and each run
// would then start a frame's height higher.
TEST_F(ProgramUnderWindowManagerTest, AlwaysOnTopSwitchedWhileAClipPlaysKeepsThePlaceStored) {
    const struct {
        const char* name;
        int switches;
        bool onTop;
    } cases[] = {{"switched on", 1, true}, {"switched on and off", 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile seed(temp.filePath("namido3.ini"));
        ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
        seed.write("[RECT]\r\nTOP=100\r\nLEFT=150\r\nRIGHT=600\r\nBOTTOM=500\r\n");
        seed.close();
        QRect outer;
        const QString window = StartAndWaitFramed({namido::test::fixture("timed.mp4")}, outer);
        ASSERT_FALSE(outer.isEmpty());
        const auto shownWindow = [&] {
            return FindWindow({"--onlyvisible", "--pid", QString::number(process.processId()),
                               "--name", "ナミド3 日本語版"});
        };
        for (int n = 1; n <= c.switches; ++n) {
            const QByteArray after = n % 2 ? "TOPMOST=1" : "TOPMOST=0";
            Xdo({"windowactivate", "--sync", shownWindow()});
            Xdo({"key", "--delay", "400", "Escape", "z"}); // the menu's 常に最前面(&Z)
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return ReadAll(temp.filePath("namido3.ini")).contains(after); }, kBound));
        }
        const QString shown = shownWindow();
        EXPECT_EQ(shown, window) << "the window was made anew";
        EXPECT_EQ(Property(shown, "_NET_WM_STATE").contains("_NET_WM_STATE_ABOVE"), c.onTop);
        EXPECT_EQ(OuterRectangle(shown), outer);
        Xdo({"windowactivate", "--sync", shown});
        Xdo({"key", "--delay", "400", "alt+F4", "alt+F4"}); // the clip, then the program
        EXPECT_TRUE(process.waitForFinished(kBound));
        EXPECT_EQ(StoredRectangle(), outer);
        EXPECT_TRUE(
            ReadAll(temp.filePath("namido3.ini")).contains(c.onTop ? "TOPMOST=1" : "TOPMOST=0"));
        process.kill();
        process.waitForFinished(kBound);
        QFile::remove(temp.filePath("namido3.ini"));
    }
}

// ---- Mode changes while a file plays -------------------------------------------

// The control panel's height along the bottom of the window, with a margin.
constexpr int kPanelStrip = 80;

// True once the picture in `area` of the screen has changed `changes` times:
// it plays on, rather than standing still behind an error.
bool PictureMoves(const QRect& area, int changes = 10) {
    QImage last = QGuiApplication::primaryScreen()->grabWindow(0).toImage().copy(area);
    int seen = 0;
    return QTest::qWaitFor(
        [&] {
            QImage now = QGuiApplication::primaryScreen()->grabWindow(0).toImage().copy(area);
            if (now != last)
                ++seen;
            last = std::move(now);
            return seen >= changes;
        },
        kBound);
}

bool ErrorBoxShown() {
    return !Xdo({"search", "--name", "^ナミド3$"}).isEmpty();
}

// The bottom band of the SMPTE bars of clip.mp4: its blue (0,56,139) and
// purple (110,0,214), neither of which the control panel has.
bool IsBarsBottomBlueOrPurple(QRgb c) {
    return qBlue(c) > 110 && qGreen(c) < 90 && std::abs(qRed(c) - 55) < 60;
}

// In full screen the panel's cover shows the picture: a 4:3 clip fills the
// 1280x1024 screen's height from 32 to 992, so the panel's strip along the
// bottom holds the bars' bottom band, and it stays in sight while the pointer
// moves over the video (which brings the cover over the panel).
TEST_F(ProgramUnderWindowManagerTest, InFullScreenThePictureShowsThroughThePanelsCover) {
    QRect outer;
    const QString window = StartAndWaitFramed({namido::test::fixture("clip.mp4")}, outer);
    ASSERT_FALSE(outer.isEmpty());
    Xdo({"windowactivate", "--sync", window});
    ASSERT_NO_FATAL_FAILURE(ToggleFullScreen(window, false));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect strip(0, screen.height() - 70, screen.width(), 30); // within the picture's rows
    // The -I and +Q bars: 2 x 5/28 of the width.
    const int bars = 2 * strip.width() * 5 / 28 * strip.height();
    int seen = 0;
    bool left = false;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            left = !left; // a move each time, over the video
            Xdo({"mousemove", "--sync", left ? "600" : "680", "400"});
            seen = CountPixels(Screen().copy(strip), IsBarsBottomBlueOrPurple);
            return seen > bars * 3 / 4;
        },
        kBound))
        << seen << " pixels of the bars' bottom band seen under the cover, of " << bars;
}

// A clip plays (looping) through one change of the window after another: each
// makes the scaler give pictures of another size while pictures of the old
// one are still on their way to the screen.
class ModeChangeWhilePlayingTest : public ProgramUnderWindowManagerTest {
protected:
    enum class Change { FullScreenAndBack, ResizesInARow };

    void PlaysOnThrough(const char* clip, Change change, bool snapMode) {
        {
            QFile seed(temp.filePath("namido3.ini"));
            ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
            seed.write(snapMode ? "[SET]\r\nLOOP=1\r\nSNAP=1\r\n" : "[SET]\r\nLOOP=1\r\n");
        }
        QRect outer;
        const QString window = StartAndWaitFramed({namido::test::fixture(clip)}, outer);
        ASSERT_FALSE(outer.isEmpty());
        const auto videoArea = [&] {
            return WindowGeometry(window).adjusted(0, 0, 0, -kPanelStrip);
        };
        ASSERT_TRUE(PictureMoves(videoArea()));
        if (change == Change::FullScreenAndBack) {
            const QRect screen = QGuiApplication::primaryScreen()->geometry();
            Xdo({"windowactivate", "--sync", window});
            ASSERT_NO_FATAL_FAILURE(ToggleFullScreen(window, false));
            ASSERT_TRUE(PictureMoves(screen.adjusted(0, 0, 0, -kPanelStrip))) << "in full screen";
            ASSERT_NO_FATAL_FAILURE(ToggleFullScreen(window, true));
            ASSERT_TRUE(PictureMoves(videoArea())) << "after full screen";
        } else {
            for (const QSize size :
                 {QSize(640, 500), QSize(600, 480), QSize(560, 450), QSize(620, 470)}) {
                Xdo({"windowsize", window, QString::number(size.width()),
                     QString::number(size.height())});
                ASSERT_TRUE(
                    QTest::qWaitFor([&] { return WindowGeometry(window).size() == size; }, kBound));
                ASSERT_TRUE(PictureMoves(videoArea()))
                    << "at " << size.width() << "x" << size.height();
            }
        }
        EXPECT_FALSE(ErrorBoxShown());
    }
    void TearDownCase() {
        process.kill();
        process.waitForFinished(kBound);
        QFile::remove(temp.filePath("namido3.ini"));
    }
};

// Whatever decoder makes the picture, and in snap mode, where the scaler
// follows the frame grabber.
TEST_F(ModeChangeWhilePlayingTest, AClipPlaysOnThroughFullScreenAndResizes) {
    const struct {
        const char* clip;
        bool snapMode;
    } cases[] = {{"moving-h264.mp4", false},
                 {"moving-hevc.mkv", false},
                 {"moving-vp9.webm", false},
                 {"moving-mpeg4.avi", false},
                 {"moving-h264.mp4", true}};
    for (const Change change : {Change::FullScreenAndBack, Change::ResizesInARow}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.clip) + (c.snapMode ? ", snap mode" : "") +
                         (change == Change::FullScreenAndBack ? ", F11 twice" : ", resizes"));
            PlaysOnThrough(c.clip, change, c.snapMode);
            TearDownCase();
        }
    }
}

// The seek bar's preview as a person sees it: resting the pointer on the bar
// of a playing file brings up its picture with the time in the display's lime
// over the video above the bar, in the window and in full screen with the
// panel uncovered; moving back over the video takes it away.
TEST_F(ProgramUnderWindowManagerTest, APointerRestingOnTheSeekBarShowsAPreviewAboveIt) {
    QRect outer;
    const QString window = StartAndWaitFramed({namido::test::fixture("bar-gop.mp4")}, outer);
    ASSERT_FALSE(outer.isEmpty());
    Xdo({"windowactivate", "--sync", window});
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The seek bar's middle: 11 pixels into the panel, which is 77 high
    // (seek row and lower row) under the video.
    constexpr int kBarInPanel = 11;
    constexpr int kPanelHeight = 77;
    for (const bool fullScreen : {false, true}) {
        SCOPED_TRACE(fullScreen ? "full screen" : "window");
        if (fullScreen)
            ASSERT_NO_FATAL_FAILURE(ToggleFullScreen(window, false));
        const QRect area = fullScreen ? screen : WindowGeometry(window);
        const int barY = area.y() + area.height() - kPanelHeight + kBarInPanel;
        const int x = area.x() + area.width() / 2;
        // Over the video above the bar, where the preview lies and nothing lime shows.
        const QRect above(area.x(), barY - kBarInPanel - 160, area.width(), 160);
        const auto limeAbove = [&] { return CountPixels(Screen().copy(above), IsLime); };
        EXPECT_EQ(limeAbove(), 0);
        // A hand brings the pointer to the bar and it rests there (again and
        // again until the bar has its range, from its first tick on).
        int step = 0;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                Xdo({"mousemove", QString::number(x + step++ % 3), QString::number(barY)});
                return QTest::qWaitFor([&] { return limeAbove() > 20; }, 500);
            },
            kBound));
        Xdo({"mousemove", QString::number(x), QString::number(area.y() + 100)});
        EXPECT_TRUE(QTest::qWaitFor([&] { return limeAbove() == 0; }, kBound));
    }
}

} // namespace
