// The engine's DVD mode on the generated DVD-Video volume (scripts/make-dvd-fixture):
// a still root menu with two buttons, title 1 with 3 chapters and title 2 with
// 4, each chapter 5 s of one flat colour. Without a window, video goes to a
// clocked fake sink in the DVD's own pixels (720x480).
#include "EngineWaits.h"
#include "fixtures.h"

#include "media/OpticalDrives.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace namido::media {
namespace {

using test::fixture;
using test::waitForSignal;
using test::waitUntil;

// The buttons' centres in the DVD's pixels.
const QPointF kButton1(200, 340);
const QPointF kButton2(520, 340);

int Seconds(const DvdTimecode& time) {
    return time.hours * 3600 + time.minutes * 60 + time.seconds;
}

class EngineDvdTest : public ::testing::Test {
protected:
    MediaEngine engine;
    QSignalSpy titles{&engine, &MediaEngine::dvdTitleChange};
    QSignalSpy chapters{&engine, &MediaEngine::dvdChapterStart};
    QSignalSpy times{&engine, &MediaEngine::dvdCurrentTime};
    QSignalSpy unexpected{&engine, &MediaEngine::dvdErrorUnexpected};
    QSignalSpy ejected{&engine, &MediaEngine::dvdDiscEjected};

    void SetUp() override {
        engine.setVideoWindow(nullptr);
        engine.setMode(GraphMode::Dvd);
        engine.setActive(true);
    }
    void Start(const QString& path = fixture("dvd/VIDEO_TS/VIDEO_TS.IFO")) {
        ASSERT_NO_THROW(engine.renderDvd(path));
        engine.run();
    }
    unsigned LastTitle() const { return titles.isEmpty() ? 0 : titles.last().at(0).toUInt(); }
    unsigned LastChapter() const { return chapters.isEmpty() ? 0 : chapters.last().at(0).toUInt(); }
    int LastTime() const {
        return times.isEmpty() ? -1 : Seconds(times.last().at(0).value<DvdTimecode>());
    }
    // Clicks a menu button until its title plays (the still may take a moment
    // to take the pointer).
    bool PlayTitle(const QPointF& button, unsigned title) {
        return waitUntil([&] {
            if (LastTitle() != title)
                engine.dvdActivateAt(button);
            return waitUntil([&] { return LastTitle() == title; }, 1500);
        });
    }
};

class DvdVolumeForms : public EngineDvdTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DvdVolumeForms, OpenOnTheStillRootMenu) {
    Start(fixture(QString::fromUtf8(GetParam())));
    EXPECT_TRUE(engine.dvdAvailable());
    EXPECT_EQ(engine.state(), GraphState::Playing);
    EXPECT_FALSE(engine.filterNames().isEmpty());
    // Two polls of the navigator: still in the menu, so no time and no title.
    QTest::qWait(1200);
    EXPECT_EQ(LastTitle(), 0u);
    EXPECT_TRUE(times.isEmpty());
    EXPECT_FALSE(engine.dvdTotalTitleTime().has_value());
    EXPECT_FALSE(engine.dvdNumberOfChapters(1).has_value());
}

INSTANTIATE_TEST_SUITE_P(Paths, DvdVolumeForms,
                         ::testing::Values("dvd/VIDEO_TS/VIDEO_TS.IFO", "dvd/VIDEO_TS", "dvd",
                                           "dvd.iso"));

TEST_F(EngineDvdTest, ButtonTwoPlaysTitleTwoWithItsChaptersAndLength) {
    Start();
    ASSERT_TRUE(PlayTitle(kButton2, 2));
    ASSERT_TRUE(waitUntil([&] { return LastChapter() == 1 && LastTime() >= 0; }));
    EXPECT_EQ(engine.dvdNumberOfChapters(2), 4u);
    EXPECT_FALSE(engine.dvdNumberOfChapters(1).has_value()); // not the title playing
    const std::optional<DvdTimecode> length = engine.dvdTotalTitleTime();
    ASSERT_TRUE(length.has_value());
    EXPECT_EQ(Seconds(*length), 20);
    // Time events follow the title's time, about twice a second.
    const int before = int(times.count());
    ASSERT_TRUE(waitUntil([&] { return LastTime() >= 2; }));
    EXPECT_GE(times.count() - before, 2);
    EXPECT_TRUE(unexpected.isEmpty());
}

TEST_F(EngineDvdTest, ChapterStepsStayWithinTheTitle) {
    Start();
    ASSERT_TRUE(PlayTitle(kButton1, 1));
    ASSERT_TRUE(waitUntil([&] { return LastChapter() == 1; }));
    engine.dvdNextChapter();
    ASSERT_TRUE(waitUntil([&] { return LastChapter() == 2; }));
    EXPECT_TRUE(waitUntil([&] { return LastTime() >= 5; }));
    engine.dvdPreviousChapter();
    ASSERT_TRUE(waitUntil([&] { return LastChapter() == 1; }));
    EXPECT_TRUE(waitUntil([&] { return LastTime() >= 0 && LastTime() < 5; }));
    // Before the first chapter there is nothing; the title plays on.
    chapters.clear();
    engine.dvdPreviousChapter();
    engine.dvdNextChapter();
    engine.dvdNextChapter();
    ASSERT_TRUE(waitUntil([&] { return LastChapter() == 3; }));
    engine.dvdNextChapter(); // beyond the last: refused
    QTest::qWait(1200);
    EXPECT_EQ(LastChapter(), 3u);
    EXPECT_EQ(LastTitle(), 1u);
}

TEST_F(EngineDvdTest, ATimeJumpLandsAndPlaysOn) {
    Start();
    ASSERT_TRUE(PlayTitle(kButton2, 2));
    engine.dvdPause();
    EXPECT_EQ(engine.state(), GraphState::Paused);
    DvdTimecode target;
    target.seconds = 12;
    engine.dvdPlayAtTime(2, target);
    EXPECT_EQ(engine.state(), GraphState::Playing);
    ASSERT_TRUE(waitUntil([&] { return LastTime() >= 12 && LastChapter() == 3; }));
}

// A seek while the still menu shows would never return or wedge the pipeline:
// every request that would seek is dropped there, and the menu still works.
TEST_F(EngineDvdTest, NoSeekReachesTheStillMenu) {
    Start();
    QTest::qWait(600);
    DvdTimecode target;
    target.seconds = 3;
    engine.dvdPlayAtTime(0, target);
    engine.dvdPlayAtTime(1, target);
    engine.dvdNextChapter();
    engine.dvdPreviousChapter();
    engine.dvdPlayForwards(2.0);
    engine.dvdPause();
    engine.setPositions(0, std::nullopt);
    engine.setRate(1.5);
    EXPECT_EQ(engine.state(), GraphState::Playing);
    ASSERT_TRUE(PlayTitle(kButton1, 1));
    ASSERT_TRUE(waitUntil([&] { return LastTime() >= 1; }));
    // Back in the menu the same requests are dropped again.
    engine.dvdShowRootMenu();
    ASSERT_TRUE(waitUntil([&] { return LastTitle() == 0; }));
    engine.dvdNextChapter();
    engine.dvdPlayForwards(0.5);
    ASSERT_TRUE(PlayTitle(kButton2, 2));
    EXPECT_TRUE(unexpected.isEmpty());
}

TEST_F(EngineDvdTest, PlayForwardsChangesTheSpeedAndChapterStepsKeepIt) {
    Start();
    ASSERT_TRUE(PlayTitle(kButton2, 2));
    ASSERT_TRUE(waitUntil([&] { return LastTime() >= 1; }));
    const auto playingAt = [&](double rate) {
        return waitUntil([&] { return std::abs(engine.playbackRate() - rate) < 1e-9; });
    };
    engine.dvdPlayForwards(2.0);
    ASSERT_TRUE(playingAt(2.0));
    const int from = LastTime();
    EXPECT_TRUE(waitUntil([&] { return LastTime() >= from + 2; }));
    engine.dvdNextChapter();
    ASSERT_TRUE(waitUntil([&] { return LastChapter() >= 2; }));
    EXPECT_TRUE(playingAt(2.0));
    engine.dvdPlayForwards(0.5);
    EXPECT_TRUE(playingAt(0.5));
}

TEST_F(EngineDvdTest, StoppedSendsNoTimeEvents) {
    Start();
    ASSERT_TRUE(PlayTitle(kButton1, 1));
    ASSERT_TRUE(waitUntil([&] { return LastTime() >= 1; }));
    engine.stop();
    EXPECT_EQ(engine.state(), GraphState::Stopped);
    QTest::qWait(600);
    times.clear();
    QTest::qWait(1200);
    EXPECT_TRUE(times.isEmpty());
}

// Volumes that cannot play fail the render like any other medium.
TEST_F(EngineDvdTest, WhatIsNoDvdFailsTheRender) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A folder of anything but a DVD.
    QFile::copy(fixture("clip.mp4"), dir.filePath("clip.mp4"));
    EXPECT_THROW(engine.renderDvd(dir.path()), EngineError);
    EXPECT_FALSE(engine.dvdAvailable());
    // A volume whose IFO files (and their backups) are damaged.
    QDir(dir.path()).mkpath("damaged/VIDEO_TS");
    for (const char* name : {"VIDEO_TS.IFO", "VIDEO_TS.BUP"}) {
        QFile file(dir.filePath(QStringLiteral("damaged/VIDEO_TS/") + QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(6144, '\x5a'));
    }
    EXPECT_THROW(engine.renderDvd(dir.filePath("damaged/VIDEO_TS/VIDEO_TS.IFO")), EngineError);
    // A drive that does not exist, as an empty machine has.
    EXPECT_THROW(engine.renderDvd(dir.filePath("sr9")), EngineError);
    EXPECT_FALSE(engine.dvdAvailable());
}

// A disc pulled out while it plays is a read error of the source: the engine
// reports it as an ejection (the volume is a copy whose title file is cut).
TEST_F(EngineDvdTest, AReadErrorWhilePlayingIsAnEjection) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkpath("VIDEO_TS");
    const QDir source(fixture("dvd/VIDEO_TS"));
    for (const QString& name : source.entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(source.filePath(name), dir.filePath("VIDEO_TS/" + name)));
    Start(dir.filePath("VIDEO_TS/VIDEO_TS.IFO"));
    ASSERT_TRUE(PlayTitle(kButton2, 2));
    ASSERT_TRUE(waitUntil([&] { return LastTime() >= 1; }));
    QFile titles(dir.filePath("VIDEO_TS/VTS_01_1.VOB"));
    ASSERT_TRUE(titles.resize(titles.size() / 4));
    engine.dvdNextChapter(); // read on from a place that is gone now
    engine.dvdNextChapter();
    EXPECT_TRUE(waitForSignal(ejected));
}

TEST(OpticalDrives, TheFirstDriveHoldingADvdIsTheDefault) {
    const auto none = [](const QString&) { return false; };
    const auto all = [](const QString&) { return true; };
    const OpticalDrive empty{"/dev/sr0", {{"ID_CDROM", "1"}}};
    const OpticalDrive cd{"/dev/sr1", {{"ID_CDROM", "1"}, {"ID_CDROM_MEDIA_CD", "1"}}};
    const OpticalDrive dvd{"/dev/sr2", {{"ID_CDROM", "1"}, {"ID_CDROM_MEDIA_DVD", "1"}}};
    EXPECT_EQ(chooseDvdDevice({empty, cd, dvd}, none), "/dev/sr2");
    EXPECT_EQ(chooseDvdDevice({empty, cd}, all), "/dev/dvd");
    EXPECT_EQ(chooseDvdDevice({}, none), "/dev/sr0");
}

TEST(OpticalDrives, DiscChangesAreChangesOfAnOpticalDrive) {
    const QHash<QString, QString> withDisc{{"ID_CDROM", "1"}, {"ID_CDROM_MEDIA", "1"}};
    const QHash<QString, QString> withoutDisc{{"ID_CDROM", "1"}};
    const QHash<QString, QString> harddisk{{"ID_TYPE", "disk"}};
    EXPECT_EQ(discChangeOf("change", withDisc), DiscChange::Inserted);
    EXPECT_EQ(discChangeOf("change", withoutDisc), DiscChange::Ejected);
    EXPECT_EQ(discChangeOf("add", withDisc), std::nullopt);
    EXPECT_EQ(discChangeOf("change", harddisk), std::nullopt);
}

} // namespace
} // namespace namido::media
