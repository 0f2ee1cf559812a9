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

} // namespace
