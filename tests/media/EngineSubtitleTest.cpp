// Subtitles through the engine into a real VideoWindow (offscreen): the
// file's own tracks of every kind and subtitle files beside it appear in the
// picture at their cue times and go after them, follow seeks, rates and
// resizes, leave snapshots and the end of the medium alone, and cost nothing
// to a file without them. The fixtures are flat grey pictures: subtitle text
// is white and its outline black, neither of which the picture has.
#include "EngineWaits.h"
#include "SettledFrame.h"
#include "fixtures.h"
#include "hang_watchdog.h"
#include "media/output/VideoWindow.h"
#include "media/subtitles/SubtitleFiles.h"
#include "sound_server.h"
#include "unicode/NativePaths.h"
#include "unicode/wsFileOp.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <glib.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include <fcntl.h>
#include <unistd.h>

namespace namido::media {
namespace {

using test::fixture;
using test::shownPicture;
using test::waitForSignal;
using test::waitUntil;

constexpr qint64 kSecond = 10'000'000;
constexpr qint64 kFrame = 400'000; // 40 ms at 25 frames per second
// A close completes within this, whatever the medium holds.
constexpr std::chrono::milliseconds kCloseBound{2000};

// Times of the fixtures' cues: "Hello 字幕" 0.5-1.5 s, "Second" 2.0-3.0 s.
constexpr qint64 kInFirstCue = kSecond;
constexpr qint64 kBetweenCues = kSecond * 18 / 10;
constexpr qint64 kInSecondCue = kSecond * 25 / 10;

QString subtitleFixture(const char* name) {
    return fixture(QStringLiteral("subtitles/") + QString::fromUtf8(name));
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Names are written by their bytes, which need not be UTF-8.
bool writeFile(const QString& path, const QByteArray& bytes) {
    const int fd =
        ::open(NativeFromPath(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && written;
}

QByteArray converted(const QByteArray& utf8, const char* encoding) {
    gsize written = 0;
    gchar* out =
        g_convert(utf8.constData(), utf8.size(), encoding, "UTF-8", nullptr, &written, nullptr);
    const QByteArray result(out, qsizetype(written));
    g_free(out);
    return result;
}

// Pixels subtitles draw and the flat grey picture never has.
struct Ink {
    int white = 0;
    int black = 0;
    QRect bounds; // of the white ones
};

Ink inkOf(const QImage& image) {
    Ink ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            const int luma = (299 * qRed(p) + 587 * qGreen(p) + 114 * qBlue(p)) / 1000;
            if (luma > 200) {
                ++ink.white;
                ink.bounds |= QRect(x, y, 1, 1);
            } else if (luma < 48) { // half the grey of the picture
                ++ink.black;
            }
        }
    }
    return ink;
}

bool hasText(const QImage& image) {
    const Ink ink = inkOf(image);
    return ink.white > 30 && ink.black > 10;
}

class EngineSubtitleTest : public ::testing::Test {
protected:
    VideoWindow window;
    MediaEngine engine;
    QTemporaryDir folder;
    int dumped = 0;

    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        window.resize(580, 391);
        window.show();
        engine.setVideoWindow(&window);
        engine.setActive(true);
    }
    void TearDown() override { test::removeTree(NativeFromPath(folder.path())); }

    void render(const QString& path, const QString& subtitle = QString()) {
        engine.renderFile(path, subtitle);
        ASSERT_TRUE(waitUntil([&] { return window.hasFrame(); }));
    }

    // The picture shown once a seek to `at` has settled (paused or stopped).
    QImage frameAt(qint64 at) {
        const QImage frame = test::settledFrameAt(engine, window, at);
        if (qEnvironmentVariableIsSet("SUBTITLE_TEST_DUMP"))
            frame.save(QStringLiteral("/tmp/frame-%1-%2.png").arg(at).arg(dumped++));
        return frame;
    }

    // Plays the rendered file to its end at the rate set, looking at every
    // frame shown: those well inside the first cue (0.6-1.4 s) and those
    // between the cues (1.6-1.9 s), and whether they carry subtitle ink.
    struct Played {
        int inFirstCue = 0;
        int inFirstCueWithInk = 0;
        int afterFirstCue = 0;
        int afterFirstCueWithInk = 0;
        int inked = 0;   // frames with ink
        int lastInk = 0; // white pixels of the last frame
        QRect inkBounds; // of the last frame with ink
    };
    Played playThrough() {
        Played played;
        QSignalSpy complete(&engine, &MediaEngine::graphComplete);
        engine.run();
        quint64 seen = window.framesShown();
        while (complete.isEmpty() &&
               waitUntil([&] { return window.framesShown() > seen || !complete.isEmpty(); })) {
            seen = window.framesShown();
            const qint64 at = window.frameTimestamp();
            const Ink ink = inkOf(shownPicture(window));
            const bool inked = ink.white > 30;
            played.lastInk = ink.white;
            if (inked) {
                ++played.inked;
                played.inkBounds = ink.bounds;
            }
            if (at >= 6 * kSecond / 10 && at <= 14 * kSecond / 10) {
                ++played.inFirstCue;
                played.inFirstCueWithInk += inked;
            } else if (at >= 16 * kSecond / 10 && at <= 19 * kSecond / 10) {
                ++played.afterFirstCue;
                played.afterFirstCueWithInk += inked;
            }
        }
        EXPECT_FALSE(complete.isEmpty()) << "played to the end";
        engine.pause();
        return played;
    }

    // A medium with this name in the test's folder (a link to a clip, the
    // flat grey one unless told), and a subtitle file beside it. The names
    // are made by their bytes, which need not be UTF-8.
    QString medium(const QString& name, const QString& subdir = QString(),
                   const char* clip = "plain.mkv") {
        const QString dir = subdir.isEmpty() ? folder.path() : folder.path() + '/' + subdir;
        EXPECT_EQ(g_mkdir_with_parents(NativeFromPath(dir).constData(), 0755), 0);
        const QString path = dir + '/' + name;
        EXPECT_EQ(::symlink(NativeFromPath(subtitleFixture(clip)).constData(),
                            NativeFromPath(path).constData()),
                  0);
        return path;
    }
    QString besideIt(const QString& mediumPath, const QString& name, const QByteArray& bytes) {
        const QString path = ExtractFileDirW(mediumPath) + '/' + name;
        EXPECT_TRUE(writeFile(path, bytes));
        return path;
    }

    // Plays the rendered 4 s clip to its end: the picture moves on all the
    // while, whatever its subtitles ask of the renderer. Few pictures are
    // required: a busy UI thread is handed only the newest of those that came
    // while it was away, and a slow machine (a sanitizer build) drops late
    // ones, up to the last ones of the clip.
    void expectThePictureToPlayOn() {
        QSignalSpy complete(&engine, &MediaEngine::graphComplete);
        engine.run();
        std::set<qint64> shown;
        while (complete.isEmpty() && waitUntil([&] {
                   return !complete.isEmpty() || shown.insert(window.frameTimestamp()).second;
               })) {
        }
        EXPECT_FALSE(complete.isEmpty());
        EXPECT_GE(std::count_if(
                      shown.begin(), shown.end(),
                      [](qint64 at) { return at > 4 * kSecond / 10 && at < 26 * kSecond / 10; }),
                  3)
            << "the picture moved on";
        EXPECT_TRUE(waitUntil([&] { return window.frameTimestamp() >= 26 * kSecond / 10; }))
            << "the picture went on past the middle, to " << window.frameTimestamp();
    }

    // Pauses the medium playing unless asked to close it playing, then
    // closes it, which must complete at once, and plays the next file.
    void closeAtOnceAndPlayOn(bool playing, const char* what) {
        if (!playing) {
            QSignalSpy paused(&engine, &MediaEngine::graphPaused);
            engine.pause();
            ASSERT_TRUE(waitForSignal(paused));
        }
        {
            const test::HangWatchdog watchdog(std::string("closing ") + what, kCloseBound);
            engine.clearGraph();
        }
        render(subtitleFixture("srt.mkv"));
        engine.run();
        EXPECT_TRUE(waitUntil([&] { return window.frameTimestamp() >= kSecond / 2; }));
    }

    // A subtitle file with one cue in the picture's time, and one long after
    // it: GStreamer's type finder needs more than a hundred bytes of it.
    static QByteArray cue(const char* from, const char* to, const QString& text) {
        return QByteArray("1\n00:00:") + from + " --> 00:00:" + to + "\n" + text.toUtf8() +
               "\n\n2\n00:10:00,000 --> 00:10:01,000\nlong after the end of the picture\n\n";
    }
};

// Each kind of subtitle the containers carry.
struct TrackCase {
    const char* file;
    bool bitmap;
    // The MPEG program stream's times start where its muxer put them, not at
    // 0: only the cue's place and its end are compared there.
    bool timesFromZero = true;
};

class SubtitleTrackTest : public EngineSubtitleTest,
                          public ::testing::WithParamInterface<TrackCase> {};

TEST_P(SubtitleTrackTest, TheCueAppearsAtItsTimeAndGoesAfterIt) {
    render(subtitleFixture(GetParam().file));
    const Played played = playThrough();
    EXPECT_GT(played.inked, 5);
    if (!GetParam().timesFromZero) {
        EXPECT_EQ(played.lastInk, 0) << "gone before the end";
    } else {
        EXPECT_GT(played.inFirstCue, 3);
        EXPECT_EQ(played.inFirstCueWithInk, played.inFirstCue) << "the first cue is shown";
        EXPECT_GT(played.afterFirstCue, 1);
        EXPECT_EQ(played.afterFirstCueWithInk, 0) << "and gone after it";
    }
    if (!GetParam().bitmap) {
        EXPECT_TRUE(hasText(frameAt(kInSecondCue))) << "a paused seek shows the second cue";
        return;
    }
    // The bar of the subpicture, 200..519 x 380..439 of 720x480, scaled with
    // the picture to 580x387.
    const QRect bar = played.inkBounds;
    const double scale = 580.0 / 720.0;
    EXPECT_NEAR(bar.left(), 200 * scale, 4);
    EXPECT_NEAR(bar.right(), 519 * scale, 4);
    EXPECT_NEAR(bar.top(), 380 * scale, 4);
    EXPECT_NEAR(bar.bottom(), 439 * scale, 4);
}

INSTANTIATE_TEST_SUITE_P(Containers, SubtitleTrackTest,
                         ::testing::Values(TrackCase{"srt.mkv", false}, TrackCase{"ass.mkv", false},
                                           TrackCase{"text.mp4", false},
                                           TrackCase{"vobsub.mkv", true},
                                           TrackCase{"vobsub.mpg", true, false}),
                         [](const auto& info) {
                             std::string name = info.param.file;
                             std::replace(name.begin(), name.end(), '.', '_');
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// Each kind of subtitle file beside a medium: the cue from 0.5 to 1.5 s.
struct FileCase {
    const char* extension;
    const char* text;
};

class SubtitleFileKindTest : public EngineSubtitleTest,
                             public ::testing::WithParamInterface<FileCase> {};

TEST_P(SubtitleFileKindTest, TheCueAppearsAtItsTimeAndGoesAfterIt) {
    const QString path = medium(QStringLiteral("kind.mkv"));
    besideIt(path, QStringLiteral("kind.") + QString::fromUtf8(GetParam().extension),
             QByteArray(GetParam().text));
    render(path);
    EXPECT_TRUE(hasText(frameAt(kInFirstCue)));
    EXPECT_EQ(inkOf(frameAt(kBetweenCues)).white, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SubtitleFileKindTest,
    ::testing::Values(
        FileCase{"vtt", "WEBVTT\n\n00:00:00.500 --> 00:00:01.500\nWebVTT cue\n\n"
                        "00:10:00.000 --> 00:10:01.000\nlong after the end of the picture\n"},
        FileCase{"smi", "<SAMI>\n<HEAD><TITLE>cues</TITLE></HEAD>\n<BODY>\n"
                        "<SYNC Start=500><P Class=JAJP>SAMI cue\n"
                        "<SYNC Start=1500><P Class=JAJP>&nbsp;\n</BODY>\n</SAMI>\n"},
        // MicroDVD counts frames, at 23.976 a second unless the file says.
        FileCase{"sub", "{12}{36}MicroDVD cue\n{14386}{14410}long after the end of the picture\n"},
        FileCase{"ssa", "[Script Info]\nScriptType: v4.00\nPlayResX: 320\nPlayResY: 240\n\n"
                        "[V4 Styles]\nFormat: Name, Fontname, Fontsize, PrimaryColour, "
                        "SecondaryColour, TertiaryColour, BackColour, Bold, Italic, BorderStyle, "
                        "Outline, Shadow, Alignment, MarginL, MarginR, MarginV, AlphaLevel, "
                        "Encoding\nStyle: Default,DejaVu Sans,24,16777215,255,0,0,0,0,1,2,0,2,"
                        "10,10,10,0,1\n\n[Events]\nFormat: Marked, Start, End, Style, Name, "
                        "MarginL, MarginR, MarginV, Effect, Text\n"
                        "Dialogue: Marked=0,0:00:00.50,0:00:01.50,Default,,0,0,0,,SSA cue\n"}),
    [](const auto& info) { return std::string(info.param.extension); });

// Plain text is drawn where the picture is shown, at the size it is shown:
// bottom centre of the picture, white framed in black.
TEST_F(EngineSubtitleTest, TextIsDrawnAtTheBottomCentreOfThePictureAtItsShownSize) {
    render(subtitleFixture("srt.mkv"));
    frameAt(kInFirstCue);
    EXPECT_EQ(window.frame().image.size(), QSize(320, 240)) << "a small picture is not enlarged";
    window.resize(200, 150);
    ASSERT_TRUE(waitUntil([&] { return window.frame().image.size() == QSize(200, 150); }));
    const bool redrawn = waitUntil([&] { return hasText(shownPicture(window)); });
    if (qEnvironmentVariableIsSet("SUBTITLE_TEST_DUMP"))
        shownPicture(window).save(QStringLiteral("/tmp/frame-resized.png"));
    ASSERT_TRUE(redrawn) << "the paused picture is shown again at the new size, with its cue";
    const Ink ink = inkOf(shownPicture(window));
    EXPECT_GT(ink.bounds.top(), 150 * 2 / 3);
    EXPECT_NEAR(ink.bounds.center().x(), 100, 12);
    EXPECT_GT(ink.bounds.height(), 150 / 25) << "letters a share of the picture's height";
    EXPECT_LT(ink.bounds.height(), 150 / 4);
}

// White letters framed in black over a flat blue picture, as shown: how
// sharp their edges are, the share of their pixels that lie between white,
// black and the blue (an edge drawn at the size shown passes from one to the
// other over a pixel or two; drawn small and enlarged, over as many as it was
// enlarged), and how many of their bright pixels are tinted blue (colour bled
// into them from the picture: blended into a picture of halved colour
// resolution, then enlarged).
struct Letters {
    double blurred = 1.0;
    int bright = 0;
    int tinted = 0;
};

Letters lettersOverBlue(const QImage& shown) {
    const QRgb blue = qRgb(40, 60, 200);
    const QRect letters = inkOf(shown).bounds.adjusted(-4, -4, 4, 4) & shown.rect();
    int inked = 0;
    int between = 0;
    Letters seen;
    for (int y = letters.top(); y <= letters.bottom(); ++y) {
        for (int x = letters.left(); x <= letters.right(); ++x) {
            const QRgb p = shown.pixel(x, y);
            const int luma = (299 * qRed(p) + 587 * qGreen(p) + 114 * qBlue(p)) / 1000;
            const bool ground = std::abs(qRed(p) - qRed(blue)) <= 16 &&
                                std::abs(qGreen(p) - qGreen(blue)) <= 16 &&
                                std::abs(qBlue(p) - qBlue(blue)) <= 16;
            if (luma > 200 || luma < 40)
                ++inked;
            else if (!ground)
                ++between;
            if (luma > 160) {
                ++seen.bright;
                seen.tinted += std::max({qRed(p), qGreen(p), qBlue(p)}) -
                                   std::min({qRed(p), qGreen(p), qBlue(p)}) >
                               40;
            }
        }
    }
    seen.blurred = inked ? double(between) / inked : 1.0;
    return seen;
}

// A 320x240 clip in a full-screen area four times its size: the painter
// enlarges the picture, and its text is drawn for the size it is shown at, as
// sharp and as clean as over a clip of that size shown as it is.
TEST_F(EngineSubtitleTest, TextIsDrawnAtTheSizeItIsShownOverAnEnlargedPicture) {
    window.resize(1280, 960);
    Letters seen[2];
    const char* clips[] = {"blue-large.mkv", "blue.mkv"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(clips[i]);
        const QString path = medium(QStringLiteral("clip%1.mkv").arg(i), QString(), clips[i]);
        besideIt(path, QStringLiteral("clip%1.srt").arg(i),
                 cue("00,500", "01,500", QStringLiteral("Hello 字幕")));
        render(path);
        ASSERT_EQ(window.pictureRect().size(), QSize(1280, 960));
        const QImage shown = frameAt(kInFirstCue);
        ASSERT_GT(inkOf(shown).bounds.width(), 1280 / 5) << "the cue, at a share of the picture";
        seen[i] = lettersOverBlue(shown);
    }
    ASSERT_EQ(window.frame().image.size(), QSize(320, 240)) << "the picture is not enlarged";
    const Letters& large = seen[0];
    const Letters& enlarged = seen[1];
    EXPECT_LT(enlarged.blurred, large.blurred * 1.3 + 0.02)
        << "edges blurred over " << enlarged.blurred << " of the letters, " << large.blurred
        << " over the large clip";
    EXPECT_LE(enlarged.tinted, enlarged.bright / 200)
        << enlarged.tinted << " of " << enlarged.bright << " bright pixels tinted";
}

// An upright picture (a phone's) gets letters that a line of usual length
// fits across: the text of a long cue stays whole inside the picture, in its
// lower part, at the default window size and at the picture's own.
TEST_F(EngineSubtitleTest, ALongCueStaysInsideAnUprightPicture) {
    const QString path = medium(QStringLiteral("upright.mkv"), QString(), "portrait.mkv");
    besideIt(path, QStringLiteral("upright.srt"),
             cue("00,500", "01,500",
                 QStringLiteral("Words at both ends of a long line stay in the picture: "
                                "a phone held upright shows all of them.")));
    render(path);
    for (const QSize shown : {QSize(220, 391), QSize(360, 640)}) {
        SCOPED_TRACE(shown.width());
        window.resize(shown.width() + 40, shown.height());
        ASSERT_TRUE(waitUntil([&] { return window.frame().image.size() == shown; }));
        const QImage frame = frameAt(kInFirstCue);
        ASSERT_EQ(frame.size(), shown);
        const Ink ink = inkOf(frame);
        ASSERT_GT(ink.white, 30);
        const QRect inside = QRect(QPoint(0, 0), shown).adjusted(1, 1, -1, -1);
        EXPECT_TRUE(inside.contains(ink.bounds)) << "nothing cut off at an edge";
        EXPECT_GT(ink.bounds.top(), shown.height() / 2) << "the picture stays visible";
        EXPECT_GT(ink.bounds.height(), shown.height() / 25) << "and the text legible";
    }
}

TEST_F(EngineSubtitleTest, AnSsaPositionTagMovesTheText) {
    for (const bool fromFile : {false, true}) {
        SCOPED_TRACE(fromFile ? "script file beside the medium" : "track of the medium");
        QString path = subtitleFixture("ass.mkv");
        if (fromFile) {
            path = medium(QStringLiteral("moved.mkv"));
            const QByteArray script = readAll(subtitleFixture("cues.ass"));
            ASSERT_FALSE(script.isEmpty());
            besideIt(path, QStringLiteral("moved.ass"), script);
        }
        render(path);
        // \pos(60,50) in a 320x240 script: the text's centre sits there, on
        // the picture as shown (enlarged from 320x240).
        const QImage first = frameAt(kInFirstCue);
        const double scale = first.width() / 320.0;
        const Ink moved = inkOf(first);
        ASSERT_GT(moved.white, 30);
        EXPECT_NEAR(moved.bounds.center().x(), 60 * scale, 10 * scale);
        EXPECT_LT(moved.bounds.bottom(), 60 * scale);
        const Ink bottom = inkOf(frameAt(kInSecondCue));
        ASSERT_GT(bottom.white, 30);
        EXPECT_NEAR(bottom.bounds.center().x(), 160 * scale, 10 * scale);
        EXPECT_GT(bottom.bounds.top(), 180 * scale);
    }
}

TEST_F(EngineSubtitleTest, TheTrackMarkedDefaultIsShown) {
    render(subtitleFixture("two-tracks.mkv"));
    const QImage shown = frameAt(kInFirstCue);
    // The same cue as a subtitle file gives the same pixels.
    const QString twin = medium(QStringLiteral("twin.mkv"));
    besideIt(twin, QStringLiteral("twin.srt"),
             cue("00,500", "01,500", QStringLiteral("Second track")));
    render(twin);
    EXPECT_TRUE(hasText(shown));
    EXPECT_EQ(frameAt(kInFirstCue), shown);
}

TEST_F(EngineSubtitleTest, ASubtitleFileComesBeforeTheFilesOwnTrack) {
    const QByteArray text = cue("00,500", "01,500", QStringLiteral("From the file"));
    const QString tracked = medium(QStringLiteral("tracked.mkv"), QString(), "srt.mkv");
    besideIt(tracked, QStringLiteral("tracked.srt"), text);
    render(tracked);
    const QImage shown = frameAt(kInFirstCue);
    const QString plain = medium(QStringLiteral("plain.mkv"));
    besideIt(plain, QStringLiteral("plain.srt"), text);
    render(plain);
    EXPECT_TRUE(hasText(shown));
    EXPECT_EQ(frameAt(kInFirstCue), shown);
}

TEST_F(EngineSubtitleTest, ASubtitleFileBesideTheMediumIsFoundAndAJapaneseOnePreferred) {
    const QString path = medium(QStringLiteral("Movie.mkv"));
    besideIt(path, QStringLiteral("movie.SRT"),
             cue("00,500", "01,500", QStringLiteral("untagged")));
    const QString japanese = besideIt(path, QStringLiteral("Movie.ja.srt"),
                                      cue("02,000", "03,000", QStringLiteral("日本語")));
    besideIt(path, QStringLiteral("Movie.en.srt"),
             cue("00,500", "03,000", QStringLiteral("English")));
    render(path);
    EXPECT_EQ(engine.subtitleFile(), japanese);
    EXPECT_EQ(inkOf(frameAt(kInFirstCue)).white, 0) << "not the untagged or the English file";
    EXPECT_TRUE(hasText(frameAt(kInSecondCue)));
}

// File names are bytes: a subtitle file is found, read and shown whatever its
// name and its folder's hold, UTF-8 or not, beside the medium or given with
// it or after it.
enum class Given { Beside, WithTheMedium, Later };

struct NameCase {
    const char* label;
    QByteArray folder;
    QByteArray medium;
    QByteArray subtitle;
    Given given = Given::Beside;
};

void PrintTo(const NameCase& c, std::ostream* out) {
    *out << c.label;
}

class SubtitleFileNameTest : public EngineSubtitleTest,
                             public ::testing::WithParamInterface<NameCase> {};

TEST_P(SubtitleFileNameTest, TheSubtitleFileIsShown) {
    const NameCase& c = GetParam();
    const QString path = medium(PathFromNative(c.medium), PathFromNative(c.folder));
    const QString subtitle = besideIt(path, PathFromNative(c.subtitle),
                                      cue("00,500", "01,500", QStringLiteral("Named")));
    render(path, c.given == Given::WithTheMedium ? subtitle : QString());
    if (c.given == Given::Later) {
        EXPECT_TRUE(engine.subtitleFile().isEmpty());
        engine.loadSubtitleFile(subtitle);
    }
    EXPECT_EQ(engine.subtitleFile(), subtitle);
    EXPECT_TRUE(hasText(frameAt(kInFirstCue)));
}

INSTANTIATE_TEST_SUITE_P(
    Names, SubtitleFileNameTest,
    ::testing::Values(
        NameCase{"latin1_file", "", "caf\xE9.mkv", "caf\xE9.srt"},
        NameCase{"latin1_folder", "d\xE9r", "movie.mkv", "movie.srt"},
        NameCase{"stray_bytes", "\xFF\xFE", "\xE9t\xE9 \xFF.mkv", "\xE9T\xE9 \xFF.ja.SRT"},
        NameCase{"given_with_the_medium", "d\xE9r", "movie.mkv", "autre \xE9.srt",
                 Given::WithTheMedium},
        NameCase{"given_later", "d\xE9r", "movie.mkv", "autre \xE9.srt", Given::Later},
        NameCase{"url_characters", "100% [x]", "a #1 %20?.mkv", "a #1 %20?.srt"},
        NameCase{"newline", "", "two\nlines.mkv", "two\nlines.srt"},
        NameCase{"japanese", "ãããª", "æ ç».mkv", "æ ç».srt"}),
    [](const auto& info) { return std::string(info.param.label); });

// The same text in every encoding a subtitle file comes in draws the same pixels.
TEST_F(EngineSubtitleTest, EveryEncodingReadsLikeUtf8) {
    const QByteArray text = cue("00,500", "01,500", QStringLiteral("日本語の字幕です"));
    const QString reference = medium(QStringLiteral("m.mkv"), QStringLiteral("utf8"));
    besideIt(reference, QStringLiteral("m.srt"), text);
    render(reference);
    const QImage expected = frameAt(kInFirstCue);
    ASSERT_TRUE(hasText(expected));
    const struct {
        const char* name;
        QByteArray bytes;
    } encodings[] = {
        {"cp932", converted(text, "CP932")},
        {"utf8-bom", QByteArray("\xEF\xBB\xBF") + text},
        {"utf16le-bom", QByteArray("\xFF\xFE", 2) + converted(text, "UTF-16LE")},
    };
    for (const auto& encoding : encodings) {
        SCOPED_TRACE(encoding.name);
        const QString path = medium(QStringLiteral("m.mkv"), QString::fromUtf8(encoding.name));
        besideIt(path, QStringLiteral("m.srt"), encoding.bytes);
        render(path);
        EXPECT_EQ(frameAt(kInFirstCue), expected);
    }
}

// A file's own track of Shift-JIS text, as old files carry it, reads like the
// same text in UTF-8, as a subtitle file would.
TEST_F(EngineSubtitleTest, AShiftJisTrackReadsLikeUtf8) {
    render(subtitleFixture("japanese.mkv"));
    const QImage expected = frameAt(kInFirstCue);
    ASSERT_TRUE(hasText(expected));
    render(subtitleFixture("shift-jis.mkv"));
    EXPECT_EQ(frameAt(kInFirstCue), expected);
}

TEST_F(EngineSubtitleTest, ASeekBackWhilePausedShowsTheEarlierCue) {
    render(subtitleFixture("srt.mkv"));
    const QImage first = frameAt(kInFirstCue);
    ASSERT_TRUE(hasText(first));
    engine.run();
    QTest::qWait(300);
    engine.pause();
    const QImage second = frameAt(kInSecondCue);
    ASSERT_TRUE(hasText(second));
    EXPECT_NE(second, first);
    EXPECT_EQ(frameAt(kInFirstCue), first) << "the earlier cue, not the stale later one";
    EXPECT_EQ(inkOf(frameAt(kBetweenCues)).white, 0);
}

// The end of the medium comes with a subtitle file whose cues run past it,
// again after a rewind while running (repeat on), and the graph then stops at
// the start (repeat off).
// A subtitle file made for another cut is off by seconds: the delay shows
// every cue that much later (or earlier), from a subtitle file and from the
// file's own track alike, and paused the picture shows the cue of its new
// time at once.
struct DelayCase {
    const char* what;
    const char* medium;
    const char* subtitleFile; // nullptr: the medium's own track
};

class SubtitleDelayTest : public EngineSubtitleTest,
                          public ::testing::WithParamInterface<DelayCase> {};

TEST_P(SubtitleDelayTest, ShowsTheCuesThatMuchLaterOrEarlier) {
    const DelayCase& c = GetParam();
    render(subtitleFixture(c.medium), c.subtitleFile ? subtitleFixture(c.subtitleFile) : QString());
    // "Hello 字幕" 0.5-1.5 s, "Second" 2.0-3.0 s, "Past the end" from 3.8 s.
    const struct {
        int delayMs;
        qint64 at;
        bool text;
    } frames[] = {
        {1000, kInFirstCue, false},       // the first cue now runs 1.5-2.5 s
        {1000, kSecond * 22 / 10, true},  //
        {1000, kSecond * 34 / 10, true},  // the second 3.0-4.0 s
        {-1000, kSecond * 2 / 10, true},  // the first -0.5-0.5 s
        {-1000, kSecond * 12 / 10, true}, // the second 1.0-2.0 s
        {-1000, kInSecondCue, false},     // the third from 2.8 s
        {0, kInSecondCue, true},
    };
    for (const auto& f : frames) {
        SCOPED_TRACE(testing::Message() << f.delayMs << " ms, at " << f.at);
        engine.setSubtitleDelay(f.delayMs);
        EXPECT_EQ(engine.subtitleDelay(), f.delayMs);
        EXPECT_EQ(hasText(frameAt(f.at)), f.text);
    }
}

TEST_P(SubtitleDelayTest, PausedThePictureFollowsAChangeAtOnce) {
    const DelayCase& c = GetParam();
    render(subtitleFixture(c.medium), c.subtitleFile ? subtitleFixture(c.subtitleFile) : QString());
    ASSERT_TRUE(hasText(frameAt(kInFirstCue)));
    const qint64 shown = window.frameTimestamp();
    engine.setSubtitleDelay(1000);
    EXPECT_TRUE(waitUntil([&] { return !hasText(shownPicture(window)); }))
        << "the cue leaves the picture";
    engine.setSubtitleDelay(-700); // the first cue runs -0.2-0.8 s
    engine.setSubtitleDelay(-600); // -0.1-0.9 s: at 1.0 s, none; the second, 1.4-2.4 s
    engine.setSubtitleDelay(300);  // 0.8-1.8 s
    EXPECT_TRUE(waitUntil([&] { return hasText(shownPicture(window)); }))
        << "the cue of the new time comes";
    EXPECT_EQ(window.frameTimestamp(), shown) << "the picture stays where it was";
    EXPECT_EQ(engine.state(), GraphState::Stopped);
}

INSTANTIATE_TEST_SUITE_P(Sources, SubtitleDelayTest,
                         ::testing::Values(DelayCase{"file", "plain.mkv", "cues.srt"},
                                           DelayCase{"track", "srt.mkv", nullptr}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(EngineSubtitleTest, TheEndOfTheMediumComesWithASubtitleFile) {
    const QString path = medium(QStringLiteral("ending.mkv"));
    besideIt(path, QStringLiteral("ending.srt"), readAll(subtitleFixture("cues.srt")));
    render(path);
    ASSERT_FALSE(engine.subtitleFile().isEmpty());
    QSignalSpy complete(&engine, &MediaEngine::graphComplete);
    engine.run();
    ASSERT_TRUE(waitForSignal(complete, 1));
    engine.setPositions(0, std::nullopt); // repeat: from the start, still running
    EXPECT_TRUE(waitUntil([&] { return hasText(shownPicture(window)); })) << "the cues again";
    ASSERT_TRUE(waitForSignal(complete, 2));
    engine.pause();
    engine.setPositions(0, std::nullopt);
    engine.stop();
    EXPECT_EQ(engine.state(), GraphState::Stopped);
    EXPECT_TRUE(waitUntil([&] { return engine.currentPosition() < kFrame; }));
}

TEST_F(EngineSubtitleTest, ADamagedSubtitleFileNeverStopsThePicture) {
    QByteArray noise(4096, '\0');
    for (qsizetype i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    const struct {
        const char* name;
        QByteArray bytes;
    } damaged[] = {
        {"noise.srt", noise},
        {"cut.srt", QByteArray("1\n00:00:00,500 --> 00:0")},
        {"times.srt", QByteArray("1\n99:99:99,999 --> 00:00:00,000\nbackwards\n\nx\ny --> z\n")},
        {"noise.ass", QByteArray("[Events]\nDialogue: a,b\n") + noise},
        // Files and cues with no text at all.
        {"empty.srt", QByteArray()},
        {"utf8-mark.srt", QByteArray("\xEF\xBB\xBF")},
        {"utf16-mark.srt", QByteArray("\xFF\xFE")},
        {"no-text.srt", QByteArray("1\n00:00:00,500 --> 00:00:01,000\n\n"
                                   "2\n00:00:01,000 --> 00:00:02,000\nSecond\n\n")},
        {"empty.vtt", QByteArray()},
        {"no-text.vtt", QByteArray("WEBVTT\n\n00:00.500 --> 00:01.000\n\n")},
        {"empty.ass", QByteArray()},
        // A glyph scaled a thousand times over.
        {"scaled.ass",
         QByteArray("[Script Info]\nScriptType: v4.00+\n\n[V4+ Styles]\n"
                    "Format: Name, Fontname, Fontsize\nStyle: Default,DejaVu Sans,24\n\n"
                    "[Events]\nFormat: Layer, Start, End, Style, Text\n"
                    "Dialogue: 0,0:00:00.00,0:00:04.00,Default,"
                    "{\\fscx100000\\fscy100000}W\n")},
    };
    for (const auto& file : damaged) {
        SCOPED_TRACE(file.name);
        const QString subdir =
            QString::fromUtf8(file.name).replace(QLatin1Char('.'), QLatin1Char('-'));
        const QString path = medium(QStringLiteral("noise.mkv"), subdir);
        besideIt(path, QStringLiteral("noise.") + QFileInfo(QString::fromUtf8(file.name)).suffix(),
                 file.bytes);
        render(path);
        expectThePictureToPlayOn();
    }
}

// The same glyph in a file's own track: its events go the same way.
TEST_F(EngineSubtitleTest, AGlyphScaledBeyondThePictureNeverStopsIt) {
    render(subtitleFixture("scaled.mkv"));
    expectThePictureToPlayOn();
}

TEST_F(EngineSubtitleTest, SnapshotsHaveNoSubtitles) {
    engine.setFrameGrabberAttached(true);
    render(subtitleFixture("srt.mkv"));
    ASSERT_TRUE(hasText(frameAt(kInFirstCue)));
    const std::optional<QImage> snapshot = engine.currentFrame();
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_EQ(inkOf(*snapshot).white, 0);
    // A subpicture is drawn from its own packet, which a seek into it skips:
    // played to it instead.
    render(subtitleFixture("vobsub.mkv"));
    QSignalSpy paused(&engine, &MediaEngine::graphPaused);
    engine.run();
    ASSERT_TRUE(waitUntil([&] { return inkOf(shownPicture(window)).white > 30; }));
    engine.pause();
    ASSERT_TRUE(waitForSignal(paused));
    ASSERT_TRUE(waitUntil([&] { return engine.currentFrame()->size() == QSize(720, 480); }));
    EXPECT_GT(inkOf(shownPicture(window)).white, 30);
    EXPECT_EQ(inkOf(*engine.currentFrame()).white, 0) << "bitmaps neither";
}

// Only a subtitle stream puts renderers into the graph, each leaves with its
// file, and the codec window lists what draws them.
TEST_F(EngineSubtitleTest, RenderersAreInTheGraphOnlyWithSubtitles) {
    const QStringList renderers = {QStringLiteral("Subtitle Overlay"),
                                   QStringLiteral("Subtitle relay")};
    render(subtitleFixture("plain.mkv"));
    const QStringList without = engine.filterNames();
    for (const QString& name : renderers)
        EXPECT_FALSE(without.contains(name)) << name.toStdString();
    const struct {
        const char* file;
        const char* drawnBy;
    } kinds[] = {{"srt.mkv", "Text overlay"},
                 {"ass.mkv", "ASS/SSA Render"},
                 {"vobsub.mkv", "Sub-picture Overlay"}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.file);
        render(subtitleFixture(kind.file));
        frameAt(kInFirstCue);
        const QStringList with = engine.filterNames();
        EXPECT_TRUE(with.contains(QStringLiteral("Subtitle Overlay")));
        EXPECT_TRUE(with.contains(QString::fromUtf8(kind.drawnBy)));
    }
    render(subtitleFixture("plain.mkv"));
    EXPECT_EQ(engine.filterNames(), without) << "the next file without subtitles has none";
}

// Frames shown while playing at twice the speed carry their cue, and only then.
TEST_F(EngineSubtitleTest, CuesFollowTheRate) {
    render(subtitleFixture("srt.mkv"));
    engine.setRate(2.0);
    const Played played = playThrough();
    EXPECT_GT(played.inFirstCue, 3);
    EXPECT_EQ(played.inFirstCueWithInk, played.inFirstCue);
    EXPECT_GT(played.afterFirstCue, 1);
    EXPECT_EQ(played.afterFirstCueWithInk, 0);
}

// A file prerolled early, while the window is being made, has the subtitle
// file beside it; one given at the render instead is rendered anew.
TEST(EarlySubtitleTest, AFilePrerolledEarlyHasItsSubtitleFile) {
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("early.mkv"));
    ASSERT_TRUE(QFile::link(subtitleFixture("plain.mkv"), path));
    const QString beside = QDir(folder.path()).filePath(QStringLiteral("early.srt"));
    ASSERT_TRUE(writeFile(beside, readAll(subtitleFixture("cues.srt"))));
    const QString other = QDir(folder.path()).filePath(QStringLiteral("other.ass"));
    ASSERT_TRUE(writeFile(other, readAll(subtitleFixture("cues.ass"))));
    for (const QString& given : {QString(), other}) {
        VideoWindow window;
        window.resize(320, 240);
        MediaEngine engine;
        engine.setVideoWindow(&window);
        engine.prepareFile(path, false);
        ASSERT_TRUE(waitUntil([&] { return window.hasFrame(); }));
        engine.setActive(true);
        engine.renderFile(path, given);
        EXPECT_EQ(engine.subtitleFile(), given.isEmpty() ? beside : other);
        QSignalSpy settled(&engine, &MediaEngine::positionSettled);
        engine.setPositions(kInFirstCue, std::nullopt);
        ASSERT_TRUE(waitForSignal(settled));
        EXPECT_TRUE(waitUntil([&] { return hasText(shownPicture(window)); }));
    }
}

TEST_F(EngineSubtitleTest, ASubtitleFileLoadedWhilePausedShowsAtOnceWhereThePictureStood) {
    const QString path = medium(QStringLiteral("later.mkv"));
    render(path);
    EXPECT_TRUE(engine.subtitleFile().isEmpty());
    engine.run();
    engine.pause();
    ASSERT_FALSE(hasText(frameAt(kInFirstCue)));
    const QString subtitle = QDir(folder.path()).filePath(QStringLiteral("elsewhere.srt"));
    ASSERT_TRUE(writeFile(subtitle, readAll(subtitleFixture("cues.srt"))));
    engine.loadSubtitleFile(subtitle);
    EXPECT_EQ(engine.subtitleFile(), subtitle);
    EXPECT_EQ(engine.state(), GraphState::Paused);
    ASSERT_TRUE(waitUntil([&] { return hasText(shownPicture(window)); }));
    EXPECT_NEAR(double(window.frameTimestamp()), double(kInFirstCue), double(kFrame));
}

// A medium with several subtitle streams, played to a sound server (whose
// clock stands still while paused, as a sound card's does): the streams not
// shown wait for their next cue's time, and closing it, playing or paused,
// still completes at once; the next file then plays.
struct CloseCase {
    const char* name;
    const char* clip;
    bool withSubtitleFile; // one beside it, shown before the clip's own tracks
};

class SubtitleStreamsCloseTest : public EngineSubtitleTest,
                                 public ::testing::WithParamInterface<std::tuple<CloseCase, bool>> {
protected:
    // Started before the engine makes its graph, so that the graph plays to it.
    test::SoundServer sound;
};

TEST_P(SubtitleStreamsCloseTest, ClosingCompletesAtOnce) {
    ASSERT_TRUE(sound.isRunning()) << sound.problem().toStdString();
    const auto& [closeCase, playing] = GetParam();
    const QString path = medium(QStringLiteral("several.mkv"), QString(), closeCase.clip);
    if (closeCase.withSubtitleFile)
        besideIt(path, QStringLiteral("several.srt"), readAll(subtitleFixture("ticks.srt")));
    render(path);
    ASSERT_TRUE(engine.filterNames().contains(QStringLiteral("PulseAudio Audio Sink")))
        << engine.filterNames().join(QLatin1Char(',')).toStdString();
    engine.run();
    // Playing, the streams not shown wait for the clock until their next cue.
    ASSERT_TRUE(waitUntil([&] { return window.frameTimestamp() >= kSecond; }));
    closeAtOnceAndPlayOn(playing, "a medium with several subtitle streams");
}

INSTANTIATE_TEST_SUITE_P(
    Streams, SubtitleStreamsCloseTest,
    ::testing::Combine(::testing::Values(CloseCase{"TwoSrtTracks", "srt-srt.mkv", false},
                                         CloseCase{"SrtAndAssTracks", "srt-ass.mkv", false},
                                         CloseCase{"ThreeTracks", "srt-srt-ass.mkv", false},
                                         CloseCase{"TwoTracksBehindASubtitleFile", "srt-srt.mkv",
                                                   true}),
                       ::testing::Bool()),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) ? "Playing" : "Paused");
    });

// An SSA/ASS event of 2 MiB of "{" that nothing closes, in a track of the
// medium (closed while playing) or in a script beside it (closed paused):
// however long working out what it asks of the renderer takes, the close
// completes at once, and the next file plays.
TEST_F(EngineSubtitleTest, AnEventOfEndlessWorkNeverHoldsUpTheClose) {
    const QString beside = medium(QStringLiteral("braces.mkv"));
    besideIt(beside, QStringLiteral("braces.ass"), readAll(subtitleFixture("braces.ass")));
    for (const auto& [path, playing] :
         {std::pair(subtitleFixture("braces.mkv"), true), std::pair(beside, false)}) {
        SCOPED_TRACE(path.toStdString());
        render(path);
        engine.run();
        closeAtOnceAndPlayOn(playing, "a medium with an event of endless work");
    }
}

} // namespace
} // namespace namido::media
