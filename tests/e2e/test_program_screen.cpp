// The real program on a real X server: what a person sees on the screen.

#include "fixtures.h"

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

namespace {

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

TEST_F(ProgramTest, WithNothingOpenTheVideoAreaShowsMovingNoise) {
    process.start(program, {});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return CountPixels(VideoArea(), IsNoiseGrey) > 580 * 391 / 2; }, kBound));
    const QImage first = VideoArea();
    EXPECT_TRUE(QTest::qWaitFor([&] { return VideoArea() != first; }, kBound));
    EXPECT_EQ(CountPixels(first, IsBarYellow), 0);
}

// Runs xdotool, the X server's stand-in for a person at the keyboard.
QString Xdo(const QStringList& arguments) {
    QProcess xdo;
    xdo.start("xdotool", arguments);
    xdo.waitForFinished(kBound);
    return QString::fromUtf8(xdo.readAllStandardOutput()).trimmed();
}

QRect WindowGeometry(const QString& window) {
    QProcess info;
    info.start("xwininfo", {"-id", window});
    info.waitForFinished(kBound);
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    auto field = [&](const QString& name) {
        const qsizetype at = text.indexOf(name);
        return at < 0 ? -1 : text.mid(at + name.size()).section('\n', 0, 0).trimmed().toInt();
    };
    return QRect(field("Absolute upper-left X:"), field("Absolute upper-left Y:"), field("Width:"),
                 field("Height:"));
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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
    const QString window =
        Xdo({"search", "--sync", "--name", "ナミド3 日本語版"}).section('\n', 0, 0);
    ASSERT_FALSE(window.isEmpty());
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
    const QString again =
        Xdo({"search", "--sync", "--name", "ナミド3 日本語版"}).section('\n', 0, 0);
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
    const QString window =
        Xdo({"search", "--sync", "--name", "ナミド3 日本語版"}).section('\n', 0, 0);
    ASSERT_FALSE(window.isEmpty());
    // The red quadrant on screen, a quarter of the (shrunk) picture.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return CountPixels(VideoArea(), IsQuadrantRed) > 580 * 387 / 5; }, kBound));
    Xdo({"windowfocus", "--sync", window});
    Xdo({"key", "ctrl+c"});
    const QString snap =
        Xdo({"search", "--sync", "--name", "スナップショット"}).section('\n', 0, 0);
    ASSERT_FALSE(snap.isEmpty());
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
// click on the right-hand button plays title 2, whose first chapter is yellow.
TEST_F(ProgramTest, ADvdMenuButtonClickedWithTheMousePlaysItsTitle) {
    process.start(program, {namido::test::fixture("dvd/VIDEO_TS/VIDEO_TS.IFO")});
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

} // namespace
