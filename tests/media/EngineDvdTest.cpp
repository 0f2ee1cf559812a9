// The engine's DVD mode on the generated DVD-Video volume (scripts/make-dvd-fixture):
// a still root menu with two buttons, title 1 with 3 chapters and title 2 with
// 4, each chapter 5 s of one flat colour. Without a window, video goes to a
// clocked fake sink in the DVD's own pixels (720x480).
#include "EngineWaits.h"
#include "fixtures.h"

#include "media/dvd/OpticalDrives.h"
#include "unicode/NativePaths.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Also where a Japanese desktop keeps videos: names with a blank and Japanese
// letters, which a URI would carry escaped.
INSTANTIATE_TEST_SUITE_P(Paths, DvdVolumeForms,
                         ::testing::Values("dvd/VIDEO_TS/VIDEO_TS.IFO", "dvd/VIDEO_TS", "dvd",
                                           "dvd.iso", "ビデオ/my dvd/VIDEO_TS/VIDEO_TS.IFO",
                                           "ビデオ/my dvd/VIDEO_TS", "ビデオ/my dvd",
                                           "ビデオ/ディスク 1.iso"));

// A copy of the fixture file `name` at the path whose bytes are `target`.
bool CopyFixtureTo(const QString& name, const QByteArray& target) {
    QFile source(fixture(name));
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = source.readAll();
    const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && written;
}

// File names are bytes: a folder and an image whose names are no UTF-8 (a
// Latin-1 letter beside Japanese ones) open and play like any other.
TEST_F(EngineDvdTest, NamesThatAreNoUtf8OpenAndPlay) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray folder =
        QFile::encodeName(dir.path()) + "/caf\xe9 \xe3\x83\x87\xe3\x82\xa3\xe3\x82\xb9\xe3\x82\xaf";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    ASSERT_EQ(::mkdir((folder + "/VIDEO_TS").constData(), 0755), 0);
    for (const QString& name : QDir(fixture("dvd/VIDEO_TS")).entryList(QDir::Files))
        ASSERT_TRUE(CopyFixtureTo("dvd/VIDEO_TS/" + name, folder + "/VIDEO_TS/" + name.toUtf8()));
    ASSERT_TRUE(CopyFixtureTo("dvd.iso", folder + "/\xe9t\xe9.iso"));
    for (const QByteArray& path : {folder + "/VIDEO_TS/VIDEO_TS.IFO", folder + "/\xe9t\xe9.iso"}) {
        SCOPED_TRACE(path.toStdString());
        titles.clear();
        Start(PathFromNative(path));
        ASSERT_TRUE(PlayTitle(kButton1, 1));
        EXPECT_TRUE(waitUntil([&] { return LastTime() >= 1; }));
    }
}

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
    // Right after a step the navigator briefly reports no title, as in a menu,
    // and speed requests are dropped until it reports the title again.
    ASSERT_TRUE(waitUntil([&] { return engine.dvdTotalTitleTime().has_value(); }));
    engine.dvdPlayForwards(0.5);
    EXPECT_TRUE(playingAt(0.5));
}

// Right after a jump or a chapter step the navigator briefly reports no
// title, as in a menu, where no seek may be made: a speed asked for then plays
// as soon as it reports the title again, within the same chapter.
TEST_F(EngineDvdTest, ASpeedAskedForRightAfterAJumpOrAStepPlays) {
    Start();
    ASSERT_TRUE(PlayTitle(kButton2, 2));
    ASSERT_TRUE(waitUntil([&] { return LastChapter() == 1 && LastTime() >= 1; }));
    engine.dvdNextChapter();
    ASSERT_TRUE(waitUntil([&] { return LastChapter() == 2; }));
    QTest::qWait(1200); // settled
    const auto playsAt = [&](double rate) { return std::abs(engine.playbackRate() - rate) < 1e-9; };

    // A jump within chapter 2 (5 to 10 s): at 0.25 its rest lasts 16 s, at
    // normal speed 4 s.
    DvdTimecode target;
    target.seconds = 6;
    engine.dvdPause();
    engine.dvdPlayAtTime(2, target);
    engine.dvdPlayForwards(0.25);
    ASSERT_TRUE(waitUntil([&] { return playsAt(0.25) || LastChapter() != 2; }));
    EXPECT_EQ(LastChapter(), 2u);
    EXPECT_TRUE(playsAt(0.25));
    // And it goes on playing: the speed change left no frozen picture.
    const int landed = LastTime();
    EXPECT_TRUE(waitUntil([&] { return LastTime() != landed; }));

    // A step back to chapter 1, which only the step can reach.
    QTest::qWait(1200);
    engine.dvdPreviousChapter();
    engine.dvdPlayForwards(0.5);
    EXPECT_TRUE(waitUntil([&] { return LastChapter() == 1 && playsAt(0.5); }));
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

// Discs as udev's cdrom_id and blkid describe them.
const QHash<QString, QString> kDvdVideo{{"ID_CDROM", "1"},
                                        {"ID_CDROM_MEDIA", "1"},
                                        {"ID_CDROM_MEDIA_DVD", "1"},
                                        {"ID_CDROM_MEDIA_TRACK_COUNT_DATA", "1"},
                                        {"ID_FS_TYPE", "udf"}};
const QHash<QString, QString> kWrittenDvdVideo{{"ID_CDROM", "1"},
                                               {"ID_CDROM_MEDIA", "1"},
                                               {"ID_CDROM_MEDIA_DVD_PLUS_R", "1"},
                                               {"ID_CDROM_MEDIA_STATE", "complete"},
                                               {"ID_FS_TYPE", "iso9660"}};
const QHash<QString, QString> kAudioCd{{"ID_CDROM", "1"},
                                       {"ID_CDROM_MEDIA", "1"},
                                       {"ID_CDROM_MEDIA_CD", "1"},
                                       {"ID_CDROM_MEDIA_TRACK_COUNT_AUDIO", "12"}};
const QHash<QString, QString> kDataCd{{"ID_CDROM", "1"},
                                      {"ID_CDROM_MEDIA", "1"},
                                      {"ID_CDROM_MEDIA_CD_R", "1"},
                                      {"ID_FS_TYPE", "iso9660"}};
const QHash<QString, QString> kBlankDvd{{"ID_CDROM", "1"},
                                        {"ID_CDROM_MEDIA", "1"},
                                        {"ID_CDROM_MEDIA_DVD_R", "1"},
                                        {"ID_CDROM_MEDIA_STATE", "blank"}};
const QHash<QString, QString> kBluRay{
    {"ID_CDROM", "1"}, {"ID_CDROM_MEDIA", "1"}, {"ID_CDROM_MEDIA_BD", "1"}, {"ID_FS_TYPE", "udf"}};
const QHash<QString, QString> kNoDisc{{"ID_CDROM", "1"}};
const QHash<QString, QString> kHardDisk{{"ID_TYPE", "disk"}, {"ID_FS_TYPE", "ext4"}};

TEST(OpticalDrives, TheFirstDriveHoldingADvdVideoDiscIsTheDefault) {
    const auto none = [](const QString&) { return false; };
    const auto all = [](const QString&) { return true; };
    const OpticalDrive empty{"/dev/sr0", kNoDisc};
    const OpticalDrive cd{"/dev/sr1", kAudioCd};
    const OpticalDrive blank{"/dev/sr2", kBlankDvd};
    const OpticalDrive dvd{"/dev/sr3", kDvdVideo};
    const OpticalDrive written{"/dev/sr4", kWrittenDvdVideo};
    EXPECT_EQ(chooseDvdDevice({empty, cd, blank, dvd, written}, none), "/dev/sr3");
    EXPECT_EQ(chooseDvdDevice({empty, written, dvd}, none), "/dev/sr4");
    EXPECT_EQ(chooseDvdDevice({empty, cd, blank}, all), "/dev/dvd");
    EXPECT_EQ(chooseDvdDevice({}, none), "/dev/sr0");
}

// Only the drive being played has a disc to lose or to take in; a DVD folder
// or image (no drive) is left alone by every disc, and only a DVD-Video disc
// counts as one to play.
TEST(OpticalDrives, DiscChangesOfTheDrivePlayedAlone) {
    struct Case {
        const char* drive; // played; empty for a folder or an image
        const char* node;
        const char* action;
        QHash<QString, QString> properties;
        std::optional<DiscChange> change;
    };
    const Case cases[] = {
        {"/dev/sr0", "/dev/sr0", "change", kDvdVideo, DiscChange::Inserted},
        {"/dev/sr0", "/dev/sr0", "change", kWrittenDvdVideo, DiscChange::Inserted},
        {"/dev/sr0", "/dev/sr0", "change", kNoDisc, DiscChange::Ejected},
        {"/dev/sr0", "/dev/sr0", "change", kAudioCd, std::nullopt},
        {"/dev/sr0", "/dev/sr0", "change", kDataCd, std::nullopt},
        {"/dev/sr0", "/dev/sr0", "change", kBlankDvd, std::nullopt},
        {"/dev/sr0", "/dev/sr0", "change", kBluRay, std::nullopt},
        {"/dev/sr0", "/dev/sr0", "add", kDvdVideo, std::nullopt},
        {"/dev/sr0", "/dev/sr1", "change", kDvdVideo, std::nullopt},
        {"/dev/sr0", "/dev/sr1", "change", kNoDisc, std::nullopt},
        {"/dev/sr0", "/dev/sda", "change", kHardDisk, std::nullopt},
        {"", "/dev/sr0", "change", kDvdVideo, std::nullopt},
        {"", "/dev/sr0", "change", kAudioCd, std::nullopt},
        {"", "/dev/sr0", "change", kNoDisc, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.drive) + " / " + c.node + " " + c.action + " " +
                     c.properties.keys().join(' ').toStdString());
        EXPECT_EQ(discChangeOf(c.drive, c.node, c.action, c.properties), c.change);
    }
}

} // namespace
} // namespace namido::media
