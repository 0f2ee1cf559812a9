// Choosing among a medium's streams through the engine: the list as data,
// the audio stream heard (the fixtures' audio streams are tones of their own
// pitch, measured where they reach the sound output), the subtitle stream
// drawn, none, and a second line at the top of the picture, on real files
// into a real VideoWindow (offscreen).
#include "AudioTap.h"
#include "EngineWaits.h"
#include "SettledFrame.h"
#include "fixtures.h"
#include "hang_watchdog.h"
#include "media/output/VideoWindow.h"
#include "sound_server.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <gtest/gtest.h>

namespace namido::media {
namespace {

using test::fixture;
using test::isTone;
using test::waitForSignal;
using test::waitUntil;

constexpr qint64 kSecond = 10'000'000;
constexpr qint64 kFrame = kSecond / 25;
constexpr double kJapaneseTone = 440;
constexpr double kEnglishTone = 1760;

QString trackFixture(const char* name) {
    return fixture(QStringLiteral("tracks/") + QString::fromUtf8(name));
}

// Subtitle text is white with a black outline; the fixtures' picture is flat
// grey. The white pixels of a band of the picture.
struct Ink {
    int white = 0;
    QRect bounds;
};

Ink inkIn(const QImage& image, int top, int bottom) {
    Ink ink;
    for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if ((299 * qRed(p) + 587 * qGreen(p) + 114 * qBlue(p)) / 1000 > 200) {
                ++ink.white;
                ink.bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return ink;
}

class EngineTracksTest : public ::testing::Test {
protected:
    VideoWindow window;
    MediaEngine engine;

    void SetUp() override {
        window.resize(580, 391);
        window.show();
        engine.setVideoWindow(&window);
        engine.setActive(true);
    }

    QTemporaryDir folder;

    // The tracks fixture in a folder of its own, with subtitle files beside
    // it: (name, text of one cue over the whole clip).
    QString withFilesBeside(const std::vector<std::pair<QString, QString>>& files) {
        const QString medium = folder.filePath(QStringLiteral("tracks.mkv"));
        EXPECT_TRUE(QFile::link(trackFixture("tracks.mkv"), medium));
        for (const auto& [name, text] : files) {
            QFile file(folder.filePath(name));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("1\n00:00:00,000 --> 00:00:06,000\n" + text.toUtf8() + "\n\n");
        }
        return medium;
    }

    void render(const QString& path) {
        engine.renderFile(path);
        ASSERT_TRUE(waitUntil([&] { return window.hasFrame(); }));
    }

    QImage picture() const { return test::shownPicture(window); }
    Ink bottomInk() const {
        const QImage image = picture();
        return inkIn(image, image.height() * 2 / 3, image.height());
    }
    Ink topInk() const {
        const QImage image = picture();
        return inkIn(image, 0, image.height() / 3);
    }

    // Does something that shows itself by a seek while paused (a seek, a
    // choice), and waits for its picture.
    void andSettle(const std::function<void()>& change) {
        QSignalSpy settled(&engine, &MediaEngine::positionSettled);
        change();
        ASSERT_TRUE(waitForSignal(settled));
        QTest::qWait(50); // the preroll's picture arrives as a delivery of its own
    }
    void standAt(qint64 at) {
        andSettle([&] { engine.setPositions(at, std::nullopt); });
    }
    // The tracks fixture paused at a place.
    void pausedAt(qint64 at) {
        render(trackFixture("tracks.mkv"));
        standAt(at);
        QSignalSpy paused(&engine, &MediaEngine::graphPaused);
        engine.pause();
        ASSERT_TRUE(waitForSignal(paused));
    }
};

TEST_F(EngineTracksTest, TheListNamesEveryStreamAndWhichPlay) {
    QSignalSpy changed(&engine, &MediaEngine::streamsChanged);
    render(trackFixture("tracks.mkv"));
    EXPECT_GE(changed.count(), 1);
    const MediaStreams streams = engine.streams();
    ASSERT_EQ(streams.audio.size(), 2);
    EXPECT_EQ(streams.audio[0].language, QStringLiteral("ja"));
    EXPECT_EQ(streams.audio[0].codec, QStringLiteral("AAC"));
    EXPECT_EQ(streams.audio[0].channels, 2);
    EXPECT_EQ(streams.audio[1].language, QStringLiteral("en"));
    EXPECT_EQ(streams.audio[1].title, QStringLiteral("Commentary"));
    EXPECT_EQ(streams.audio[1].channels, 1);
    ASSERT_EQ(streams.subtitles.size(), 2);
    EXPECT_EQ(streams.subtitles[0].language, QStringLiteral("ja"));
    EXPECT_EQ(streams.subtitles[1].language, QStringLiteral("en"));
    EXPECT_EQ(streams.subtitles[1].codec, QStringLiteral("Text"));
    EXPECT_TRUE(streams.subtitles[1].file.isEmpty());
    EXPECT_EQ(streams.audioPlaying, 0);
    EXPECT_EQ(streams.subtitleShown, 0);
    EXPECT_EQ(streams.secondShown, -1);
}

TEST_F(EngineTracksTest, SwitchingAudioWhilePlayingIsHeardAndKeepsThePlace) {
    test::AudioTap tap;
    render(trackFixture("tracks.mkv"));
    engine.run();
    ASSERT_TRUE(waitUntil([&] { return isTone(tap.frequency(), kJapaneseTone); }))
        << tap.frequency();
    ASSERT_TRUE(waitUntil([&] { return engine.currentPosition() > kSecond; }));
    const qint64 before = engine.currentPosition();
    QSignalSpy changed(&engine, &MediaEngine::streamsChanged);
    engine.selectAudioStream(1);
    EXPECT_TRUE(waitUntil([&] { return isTone(tap.frequency(), kEnglishTone); }))
        << tap.frequency();
    EXPECT_EQ(engine.state(), GraphState::Playing);
    EXPECT_GE(engine.currentPosition(), before);
    EXPECT_EQ(engine.streams().audioPlaying, 1);
    EXPECT_GE(changed.count(), 1);
}

TEST_F(EngineTracksTest, SwitchingAudioWhilePausedKeepsThePauseAndThePlace) {
    test::AudioTap tap;
    pausedAt(2 * kSecond);
    engine.selectAudioStream(1);
    EXPECT_EQ(engine.state(), GraphState::Paused);
    EXPECT_TRUE(waitUntil([&] { return engine.currentPosition() != 0; }));
    EXPECT_NEAR(double(engine.currentPosition()), double(2 * kSecond), double(kFrame));
    // The stream left behind waited in the paused sound output: a seek now
    // must not wait for it.
    standAt(3 * kSecond);
    EXPECT_EQ(engine.state(), GraphState::Paused);
    tap.forget();
    engine.run();
    EXPECT_TRUE(waitUntil([&] { return isTone(tap.frequency(), kEnglishTone); }))
        << tap.frequency();
}

// A key held or pressed quickly switches again while the last switch's
// preroll is still on its way: the pause settles once more, at the place,
// and playing on, the sound is the stream chosen last.
TEST_F(EngineTracksTest, SwitchingAudioManyTimesWhilePausedSettlesOnTheLastChoice) {
    test::AudioTap tap;
    pausedAt(2 * kSecond);
    QSignalSpy settled(&engine, &MediaEngine::positionSettled);
    QSignalSpy failed(&engine, &MediaEngine::playbackError);
    constexpr int kPresses = 11; // odd: the last choice is the other stream
    for (int i = 1; i <= kPresses; ++i) {
        engine.selectAudioStream(i % 2);
        EXPECT_EQ(engine.streams().audioPlaying, i % 2);
        QCoreApplication::processEvents(); // a key's events come between presses
    }
    ASSERT_TRUE(waitForSignal(settled)) << "the preroll never settled";
    ASSERT_TRUE(waitUntil([&] { return !engine.isSeeking(); })) << "the preroll never settled";
    EXPECT_EQ(engine.state(), GraphState::Paused);
    EXPECT_TRUE(waitUntil([&] { return engine.currentPosition() != 0; }));
    EXPECT_NEAR(double(engine.currentPosition()), double(2 * kSecond), double(kFrame));
    tap.forget();
    engine.run();
    EXPECT_TRUE(waitUntil([&] { return isTone(tap.frequency(), kEnglishTone); }))
        << tap.frequency();
    EXPECT_EQ(engine.streams().audioPlaying, 1);
    EXPECT_EQ(failed.count(), 0) << failed.value(0).value(0).toString().toStdString();
}

// The fixture's Japanese audio is planar stereo, the English planar mono.
// Right after a switch, the caps and buffers of the stream left behind may
// still be on their way behind the new stream's: buffers read under the
// other stream's caps would be misread or read past their end (GLib's
// critical ends the test). Switched back and forth while playing, the sound
// is always the stream chosen.
TEST_F(EngineTracksTest, SwitchingBackAndForthNeverReadsOneStreamAsTheOther) {
    test::AudioTap tap;
    render(trackFixture("tracks.mkv"));
    engine.run();
    ASSERT_TRUE(waitUntil([&] { return isTone(tap.frequency(), kJapaneseTone); }))
        << tap.frequency();
    for (int i = 1; i <= 30; ++i) {
        engine.selectAudioStream(i % 2);
        // A little of the new stream plays before the next switch.
        const qint64 from = engine.currentPosition();
        ASSERT_TRUE(waitUntil([&] { return engine.currentPosition() > from + kFrame; }));
    }
    tap.forget();
    EXPECT_TRUE(waitUntil([&] { return isTone(tap.frequency(), kJapaneseTone); }))
        << tap.frequency();
    EXPECT_EQ(engine.state(), GraphState::Playing);
}

// With no choice made, the audio is the container's default, else the first
// in Japanese, else the first.
struct AudioDefaultCase {
    const char* file;
    int playing;
    double tone;
};

class AudioDefaultTest : public EngineTracksTest,
                         public ::testing::WithParamInterface<AudioDefaultCase> {};

TEST_P(AudioDefaultTest, TheDefaultAudioIsHeard) {
    test::AudioTap tap;
    render(trackFixture(GetParam().file));
    EXPECT_EQ(engine.streams().audioPlaying, GetParam().playing);
    engine.run();
    EXPECT_TRUE(waitUntil([&] { return isTone(tap.frequency(), GetParam().tone); }))
        << tap.frequency();
}

INSTANTIATE_TEST_SUITE_P(Files, AudioDefaultTest,
                         ::testing::Values(AudioDefaultCase{"tracks.mkv", 0, kJapaneseTone},
                                           AudioDefaultCase{"episode2.mkv", 1, kJapaneseTone},
                                           AudioDefaultCase{"english.mkv", 0, kEnglishTone}));

TEST_F(EngineTracksTest, SubtitleSwitchWhilePausedShowsTheOther) {
    render(trackFixture("tracks.mkv"));
    standAt(2 * kSecond);
    const Ink japanese = bottomInk();
    ASSERT_GT(japanese.white, 30);
    andSettle([&] { engine.selectSubtitleStream(1); });
    const Ink english = bottomInk();
    EXPECT_GT(english.bounds.width(), japanese.bounds.width() * 2);
    EXPECT_EQ(engine.streams().subtitleShown, 1);
}

TEST_F(EngineTracksTest, SubtitleSwitchWhilePlayingShowsTheOther) {
    render(trackFixture("tracks.mkv"));
    engine.run();
    ASSERT_TRUE(waitUntil([&] { return bottomInk().white > 30; }));
    const int japaneseWidth = bottomInk().bounds.width();
    engine.selectSubtitleStream(1);
    EXPECT_TRUE(waitUntil([&] { return bottomInk().bounds.width() > japaneseWidth * 2; }));
    EXPECT_EQ(engine.state(), GraphState::Playing);
}

TEST_F(EngineTracksTest, NoSubtitlesTakesThemAwayAndBack) {
    render(trackFixture("tracks.mkv"));
    standAt(2 * kSecond);
    ASSERT_GT(bottomInk().white, 30);
    andSettle([&] { engine.selectSubtitleStream(-1); });
    EXPECT_EQ(bottomInk().white, 0);
    EXPECT_EQ(engine.streams().subtitleShown, -1);
    andSettle([&] { engine.selectSubtitleStream(0); });
    EXPECT_GT(bottomInk().white, 30);
}

TEST_F(EngineTracksTest, TheSecondLineShowsAtTheTopWhileTheFirstStaysAtTheBottom) {
    render(trackFixture("tracks.mkv"));
    standAt(2 * kSecond);
    const Ink first = bottomInk();
    ASSERT_GT(first.white, 30);
    EXPECT_EQ(topInk().white, 0);
    andSettle([&] { engine.selectSecondSubtitleStream(1); });
    EXPECT_EQ(engine.streams().secondShown, 1);
    const Ink second = topInk();
    EXPECT_GT(second.white, 30) << "the English line at the top";
    EXPECT_GT(second.bounds.width(), first.bounds.width() * 2);
    EXPECT_EQ(bottomInk().white, first.white) << "the Japanese line stays at the bottom";
    // Its letters are its own, smaller than the first line's.
    EXPECT_LT(second.bounds.height(), first.bounds.height());

    // It follows the picture while playing, and goes when asked.
    engine.run();
    EXPECT_TRUE(waitUntil([&] { return engine.currentPosition() > 3 * kSecond; }));
    EXPECT_GT(topInk().white, 30);
    engine.selectSecondSubtitleStream(-1);
    EXPECT_TRUE(waitUntil([&] { return topInk().white == 0; }));
    EXPECT_GT(bottomInk().white, 30);
}

TEST_F(EngineTracksTest, TheSecondLineKeepsTheSubtitleDelay) {
    render(trackFixture("tracks.mkv"));
    standAt(2 * kSecond);
    andSettle([&] { engine.selectSecondSubtitleStream(1); });
    ASSERT_GT(topInk().white, 30);
    // Both lines three seconds later: none yet at two seconds.
    engine.setSubtitleDelay(3000);
    EXPECT_TRUE(waitUntil([&] { return topInk().white == 0 && bottomInk().white == 0; }));
    engine.setSubtitleDelay(0);
    EXPECT_TRUE(waitUntil([&] { return topInk().white > 30 && bottomInk().white > 30; }));
}

TEST_F(EngineTracksTest, SubtitleFilesBesideComeAfterTheMediumsOwnAndShowOnEitherLine) {
    const QString medium =
        withFilesBeside({{QStringLiteral("tracks.fr.srt"), QStringLiteral("Une ligne en français")},
                         {QStringLiteral("tracks.ja.srt"), QStringLiteral("字")}});
    render(medium);
    MediaStreams streams = engine.streams();
    ASSERT_EQ(streams.subtitles.size(), 4);
    // The Japanese file is the one shown, as the one beside the medium.
    EXPECT_EQ(streams.subtitles[2].file, folder.filePath(QStringLiteral("tracks.ja.srt")));
    EXPECT_EQ(streams.subtitles[2].language, QStringLiteral("ja"));
    EXPECT_EQ(streams.subtitles[3].language, QStringLiteral("fr"));
    EXPECT_EQ(streams.subtitleShown, 2);

    standAt(2 * kSecond);
    const Ink single = bottomInk();
    ASSERT_GT(single.white, 10);

    // The other file as the second line, read on its own.
    andSettle([&] { engine.selectSecondSubtitleStream(3); });
    EXPECT_GT(topInk().bounds.width(), single.bounds.width() * 3);
    EXPECT_EQ(engine.streams().secondShown, 3);

    // The other file as the first line: rendered again with it, where it stood.
    engine.selectSubtitleStream(3);
    EXPECT_TRUE(waitUntil([&] { return bottomInk().bounds.width() > single.bounds.width() * 3; }));
    streams = engine.streams();
    EXPECT_EQ(streams.subtitleShown, 3);
    EXPECT_EQ(engine.subtitleFile(), folder.filePath(QStringLiteral("tracks.fr.srt")));
    EXPECT_TRUE(waitUntil([&] { return engine.currentPosition() >= 2 * kSecond - kFrame; }));
    EXPECT_EQ(engine.state(), GraphState::Stopped);
    EXPECT_EQ(streams.secondShown, 3) << "the second line stays";
}

// Three text streams (two of the medium's, a file beside it), one switched
// to, another as the second line, played to a sound server (whose clock
// stands still while paused): closing, playing or paused, completes at once.
class TracksCloseTest : public ::testing::TestWithParam<bool> {
protected:
    test::SoundServer sound; // before the engine makes its graph, which plays to it
    VideoWindow window;
    MediaEngine engine;
    QTemporaryDir folder;
};

TEST_P(TracksCloseTest, ClosingWithASwitchedStreamAndASecondLineCompletesAtOnce) {
    ASSERT_TRUE(sound.isRunning()) << sound.problem().toStdString();
    window.resize(580, 391);
    window.show();
    engine.setVideoWindow(&window);
    engine.setActive(true);
    const QString medium = folder.filePath(QStringLiteral("tracks.mkv"));
    ASSERT_TRUE(QFile::link(trackFixture("tracks.mkv"), medium));
    QFile beside(folder.filePath(QStringLiteral("tracks.fr.srt")));
    ASSERT_TRUE(beside.open(QIODevice::WriteOnly));
    beside.write(
        "1\n00:00:00,500 --> 00:00:01,000\nun\n\n2\n00:00:05,000 --> 00:00:05,500\ndeux\n\n");
    beside.close();
    engine.renderFile(medium);
    engine.run();
    ASSERT_TRUE(waitUntil([&] { return window.frameTimestamp() >= kSecond; }));
    engine.selectSubtitleStream(1);
    engine.selectSecondSubtitleStream(0);
    ASSERT_TRUE(waitUntil([&] { return window.frameTimestamp() >= 2 * kSecond; }));
    if (!GetParam()) {
        QSignalSpy paused(&engine, &MediaEngine::graphPaused);
        engine.pause();
        ASSERT_TRUE(waitForSignal(paused));
    }
    const test::HangWatchdog watchdog("closing three text streams", std::chrono::seconds(2));
    engine.clearGraph();
}

INSTANTIATE_TEST_SUITE_P(States, TracksCloseTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Playing" : "Paused"; });

TEST_F(EngineTracksTest, PicturesAreRefusedAsTheSecondLine) {
    render(fixture(QStringLiteral("subtitles/vobsub.mkv")));
    const MediaStreams streams = engine.streams();
    ASSERT_EQ(streams.subtitles.size(), 1);
    EXPECT_TRUE(streams.subtitles[0].bitmap);
    EXPECT_EQ(streams.subtitles[0].codec, QStringLiteral("VobSub"));
    engine.selectSecondSubtitleStream(0);
    EXPECT_EQ(engine.streams().secondShown, -1);
}

} // namespace
} // namespace namido::media

namespace namido::media {
namespace {

class DvdTracksTest : public ::testing::Test {
protected:
    VideoWindow window;
    MediaEngine engine;
    void SetUp() override {
        window.resize(720, 480);
        window.show();
        engine.setVideoWindow(&window);
        engine.setMode(GraphMode::Dvd);
        engine.setActive(true);
    }
    QImage picture() const { return window.frame().image; }
    // The fixture's subpictures: a bar at the top left, one at the bottom right.
    Ink topInk() const {
        const QImage image = picture();
        return inkIn(image.copy(0, 0, image.width() / 2, image.height() / 2), 0, image.height());
    }
    Ink bottomInk() const {
        const QImage image = picture();
        return inkIn(image.copy(image.width() / 2, image.height() / 2, image.width() / 2,
                                image.height() / 2),
                     0, image.height());
    }
};

TEST_F(DvdTracksTest, TheNavigatorsStreamsAreListedAndSwitched) {
    test::AudioTap tap;
    engine.renderDvd(trackFixture("dvd/VIDEO_TS/VIDEO_TS.IFO"));
    engine.run();
    ASSERT_TRUE(waitUntil([&] { return engine.streams().audio.size() == 2; }));
    MediaStreams streams = engine.streams();
    EXPECT_EQ(streams.audio[0].language, QStringLiteral("ja"));
    EXPECT_EQ(streams.audio[1].language, QStringLiteral("en"));
    EXPECT_EQ(streams.audio[1].codec, QStringLiteral("AC-3"));
    ASSERT_EQ(streams.subtitles.size(), 2);
    EXPECT_EQ(streams.subtitles[0].language, QStringLiteral("ja"));
    EXPECT_EQ(streams.subtitles[1].language, QStringLiteral("en"));
    EXPECT_TRUE(streams.subtitles[1].bitmap);
    EXPECT_EQ(streams.audioPlaying, 0);
    EXPECT_EQ(streams.subtitleShown, -1) << "the disc starts with its display off";
    EXPECT_LE(streams.angles, 1);

    ASSERT_TRUE(waitUntil([&] { return isTone(tap.frequency(), kJapaneseTone); }))
        << tap.frequency();
    engine.selectAudioStream(1);
    EXPECT_TRUE(waitUntil([&] { return isTone(tap.frequency(), kEnglishTone); }))
        << tap.frequency();
    EXPECT_EQ(engine.streams().audioPlaying, 1);
    // And back while paused, then a jump in the title.
    engine.pause();
    engine.selectAudioStream(0);
    EXPECT_EQ(engine.state(), GraphState::Paused);
    engine.dvdPlayAtTime(1, DvdTimecode{0, 0, 1, 0});
    tap.forget();
    engine.run();
    EXPECT_TRUE(waitUntil([&] { return isTone(tap.frequency(), kJapaneseTone); }))
        << tap.frequency();

    EXPECT_EQ(topInk().white + bottomInk().white, 0);
    engine.selectSubtitleStream(0);
    EXPECT_TRUE(waitUntil([&] { return topInk().white > 100; }));
    EXPECT_EQ(engine.streams().subtitleShown, 0);
    engine.selectSubtitleStream(1);
    EXPECT_TRUE(waitUntil([&] { return bottomInk().white > 100 && topInk().white == 0; }));
    engine.selectSubtitleStream(-1);
    EXPECT_TRUE(waitUntil([&] { return bottomInk().white == 0 && topInk().white == 0; }));
    EXPECT_EQ(engine.streams().subtitleShown, -1);
}

} // namespace
} // namespace namido::media
