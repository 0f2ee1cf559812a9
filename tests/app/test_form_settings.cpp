// Settings that survive a restart, and the thirty recent files.

#include "FormTestAccess.h"

#include "app/HistoryRules.h"
#include "app/SettingsRules.h"
#include "controls/Tsumami.h"
#include "unicode/TextCodecs.h"
#include "unicode/wsFileOp.h"
#include "unicode/wsMemIni.h"
#include "unicode/wsStream.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <sys/stat.h>

using namespace namido;

namespace {

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        // Recent files go to a list of this test's own.
        qputenv("XDG_DATA_HOME", QFile::encodeName(temp.filePath("data")));
        settings = ChangeFileExtW(ParamStrW(0), ".ini");
        QFile::remove(settings);
    }
    void TearDown() override {
        form.reset();
        QFile::remove(settings);
    }
    TNamido1Form& MakeForm() {
        form = std::make_unique<TNamido1Form>();
        access = std::make_unique<FormTestAccess>(*form);
        access->setFixedDisk(true);
        return *form;
    }
    QString MakeFile(const QString& name) {
        const QString path = temp.filePath(name);
        WriteAll(path, "x");
        return path;
    }

    QTemporaryDir temp;
    QString settings;
    std::unique_ptr<TNamido1Form> form;
    std::unique_ptr<FormTestAccess> access;
};

// The lines of a file written for the first time, each ended by CR LF.
QByteArray FirstWrittenFile(const QFont& font, int pointSize, const QRect& rect) {
    QByteArray text = "[HIST]\r\n";
    for (int n = 1; n <= 30; ++n)
        text += QByteArray::number(n) + "=\r\n";
    text += "\r\n[SET]\r\nLOOP=0\r\nTOPMOST=0\r\nCONTROL=1\r\nSNAP=0\r\nHIGHP=0\r\n\r\n";
    text += "[KNOB]\r\nVOL=100\r\n\r\n";
    text += "[FONT]\r\nNAME=" + EncodeUtf7(font.family()) +
            "\r\nSIZE=" + QByteArray::number(pointSize) + "\r\nBOLD=0\r\nITALIC=0\r\n\r\n";
    text += "[RECT]\r\nTOP=" + QByteArray::number(rect.top()) +
            "\r\nLEFT=" + QByteArray::number(rect.left()) +
            "\r\nRIGHT=" + QByteArray::number(rect.width()) +
            "\r\nBOTTOM=" + QByteArray::number(rect.height()) + "\r\n\r\n";
    text += "[UNICODE]\r\n+=" + UnicodeMarker() + "\r\n\r\n";
    return text;
}

TEST_F(SettingsTest, AFileWrittenForTheFirstTime) {
    TNamido1Form& f = MakeForm();
    EXPECT_EQ(access->settingsPath(), settings);
    access->saveSettings();
    const QByteArray written = ReadAll(settings);
    EXPECT_EQ(written.count("\r\n"), 57);
    EXPECT_EQ(written, FirstWrittenFile(f.font(), f.font().pointSize(), access->restoreRect()));
}

TEST_F(SettingsTest, AHandMadeFileKeepsWhatTheProgramDoesNotKnow) {
    const QByteArray gothic = ToAnsi(QStringLiteral("ＭＳ ゴシック"));
    WriteAll(settings, "; written by hand\r\ntext before any section\r\n"
                       "[SET]\r\nLOOP=1\r\nCUSTOM=keep me\r\n"
                       "[EXTRA]\r\nA=1\r\n\r\n"
                       "[FONT]\r\nNAME=" +
                           gothic +
                           "\r\nBOLD=2\nSIZE=14\r\n"
                           "[HIST]\r\n1=/a.avi\r\n2=/b.avi\r\n5=/c.avi\r\n");
    TNamido1Form& f = MakeForm();
    EXPECT_TRUE(f.ActionLoop1->isChecked());
    EXPECT_TRUE(f.font().bold());
    EXPECT_EQ(f.font().family(), QStringLiteral("ＭＳ ゴシック"));
    EXPECT_EQ(f.font().pointSize(), 14);
    EXPECT_EQ(access->history(), QStringList({"/a.avi", "/b.avi", "/c.avi"}));
    access->saveSettings();

    const QRect rect = access->restoreRect();
    QByteArray expected = "[SET]\r\nLOOP=1\r\nCUSTOM=keep me\r\nTOPMOST=0\r\nCONTROL=1\r\n"
                          "SNAP=0\r\nHIGHP=0\r\n\r\n"
                          "[EXTRA]\r\nA=1\r\n\r\n"
                          "[FONT]\r\nNAME=" +
                          EncodeUtf7(QStringLiteral("ＭＳ ゴシック")) +
                          "\r\nBOLD=1\r\nSIZE=14\r\nITALIC=0\r\n\r\n"
                          // Keys 1 and 2 stay, 5 is emptied in its place, 3 and 4 and
                          // the rest follow at the end of the section.
                          "[HIST]\r\n1=/a.avi\r\n2=/b.avi\r\n5=\r\n3=/c.avi\r\n4=\r\n";
    for (int n = 6; n <= 30; ++n)
        expected += QByteArray::number(n) + "=\r\n";
    expected += "\r\n[KNOB]\r\nVOL=100\r\n\r\n";
    expected += "[RECT]\r\nTOP=" + QByteArray::number(rect.top()) +
                "\r\nLEFT=" + QByteArray::number(rect.left()) +
                "\r\nRIGHT=" + QByteArray::number(rect.width()) +
                "\r\nBOTTOM=" + QByteArray::number(rect.height()) + "\r\n\r\n";
    expected += "[UNICODE]\r\n+=" + UnicodeMarker() + "\r\n\r\n";
    EXPECT_EQ(ReadAll(settings), expected);
}

TEST_F(SettingsTest, SavesThatMustNotHappen) {
    MakeForm();
    // A location that is not a fixed disk.
    access->setFixedDisk(false);
    access->saveSettings();
    EXPECT_FALSE(QFile::exists(settings));
    access->setFixedDisk(true);

    // A read-only file, which binds root too.
    WriteAll(settings, "[SET]\r\nLOOP=1\r\n");
    ::chmod(QFile::encodeName(settings).constData(), 0444);
    access->saveSettings();
    EXPECT_EQ(ReadAll(settings), "[SET]\r\nLOOP=1\r\n");
    ::chmod(QFile::encodeName(settings).constData(), 0644);

    // A folder that cannot hold the file: it is really a file.
    const QString blocker = MakeFile("not-a-folder");
    access->setSettingsPath(blocker + "/namido3.ini");
    access->saveSettings();
    EXPECT_EQ(ReadAll(blocker), "x");
}

TEST_F(SettingsTest, AnUnreadableFileShowsTheOpenErrorAndTheWindowComesUp) {
    const QByteArray stored = "[SET]\r\nLOOP=1\r\nCONTROL=0\r\n[KNOB]\r\nVOL=37\r\n";
    WriteAll(settings, stored);
    ErrorBoxWatcher boxes;
    {
        // Held open for writing by someone else: it cannot be read.
        TFileStreamW writer(settings, fmOpenWrite | fmShareExclusive);
        MakeForm();
    }
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(
        boxes.texts.first().startsWith("ナミド3|ファイル \"" + settings + "\" は開けません。"))
        << boxes.texts.first().toStdString();
    EXPECT_TRUE(form->ActionControl1->isChecked());
    EXPECT_EQ(form->TsumamiVol1->Position(), 100);

    // The file is readable again, but what the window holds are the defaults:
    // neither an option toggled nor the close writes them over the user's.
    form->ActionLoop1->trigger();
    access->saveSettings();
    EXPECT_TRUE(access->closeQuery());
    EXPECT_EQ(ReadAll(settings), stored);
}

TEST_F(SettingsTest, ARestartKeepsOptionsVolumeFontAndRectangle) {
    QRect outer;
    {
        TNamido1Form& f = MakeForm();
        f.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
        f.ActionLoop1->trigger();
        f.ActionSM1->trigger();
        f.ActionControl1->trigger();
        f.TsumamiVol1->setPosition(37);
        QFont bigger = f.font();
        bigger.setPointSize(15);
        bigger.setItalic(true);
        f.setFont(bigger);
        f.setGeometry(120, 80, 640, 500);
        QTest::qWait(50);
        outer = f.frameGeometry();
        ASSERT_TRUE(access->closeQuery());
        form.reset();
    }
    TNamido1Form& f = MakeForm();
    EXPECT_TRUE(f.ActionLoop1->isChecked());
    EXPECT_TRUE(f.SpeedButtonLoop1->isChecked());
    EXPECT_TRUE(f.ActionSM1->isChecked());
    EXPECT_FALSE(f.ActionControl1->isChecked());
    EXPECT_FALSE(f.ActionTopMost1->isChecked());
    EXPECT_EQ(f.TsumamiVol1->Position(), 37);
    EXPECT_EQ(f.font().pointSize(), 15);
    EXPECT_TRUE(f.font().italic());
    // The stored rectangle is the outer one, frame included.
    EXPECT_EQ(access->restoreRect(), outer);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    EXPECT_EQ(f.frameGeometry().size(), outer.size());
}

// Without a stored name the window font keeps its own, whatever its characters.
TEST_F(SettingsTest, WithoutAStoredNameTheFontKeepsItsOwn) {
    for (const QString& family :
         {QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("Noto Sans CJK JP"),
          QStringLiteral("A+B Ünïcode 字体")}) {
        SCOPED_TRACE(family.toStdString());
        TNamido1Form& f = MakeForm();
        QFont own = f.font();
        own.setFamily(family);
        f.setFont(own);
        access->loadSettings();
        EXPECT_EQ(f.font().family(), family);
        access->saveSettings();
        EXPECT_EQ(TMemIniFileW(settings).ReadWideValue("FONT", "NAME", ""), family);
        QFile::remove(settings);
    }
}

TEST(FitToWorkArea, AcrossThenDown) {
    const struct {
        StoredRect window;
        WindowPlace fitted;
    } cases[] = {
        {{1500, 10, 800, 600}, {{480, 10}, {800, 600}}}, // pushed back into the area
        {{100, 10, 2000, 600}, {{0, 10}, {1280, 600}}},  // wider than the area
        {{-50, 10, 800, 600}, {{-50, 10}, {800, 600}}},  // fits: left alone
        {{10, 700, 800, 600}, {{10, 424}, {800, 600}}},  // pushed up
        {{10, 10, 800, 1500}, {{10, 0}, {800, 1024}}},   // taller than the area
        {{0, 0, 1280, 1024}, {{0, 0}, {1280, 1024}}},
        // Values no window has, from a damaged or hand-edited file: the sums
        // must not overflow.
        {{INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX}, {{0, 0}, {1280, 1024}}},
        {{INT32_MAX, 10, 800, 600}, {{480, 10}, {800, 600}}},
        {{10, INT32_MAX, 800, 600}, {{10, 424}, {800, 600}}},
        {{-2000, 10, INT32_MAX, 600}, {{0, 10}, {1280, 600}}},
        // Wholly beyond the left or top edge: brought to it.
        {{-900, 10, 800, 600}, {{0, 10}, {800, 600}}},
        {{-50, INT32_MIN, 800, 600}, {{-50, 0}, {800, 600}}},
        // No size at all: the smallest, on the area.
        {{INT32_MIN + 1, 10, -5, 600}, {{0, 10}, {1, 600}}},
        {{10, 10, 800, 0}, {{10, 10}, {800, 1}}},
    };
    for (const auto& c : cases) {
        const WindowPlace fitted = FitToWorkArea(c.window, QSize(1280, 1024));
        EXPECT_EQ(fitted.topLeft, c.fitted.topLeft) << c.window.left << " " << c.window.top;
        EXPECT_EQ(fitted.size, c.fitted.size) << c.window.width << " " << c.window.height;
    }
    // A window smaller than it can be grows to its minimum, still on the area.
    const WindowPlace small = FitToWorkArea({1200, 10, 100, 50}, QSize(1280, 1024), {360, 120});
    EXPECT_EQ(small, (WindowPlace{{920, 10}, {360, 120}}));
}

// The largest numbers the file can hold: the window fits the screen, the volume
// sits at the end of its knob, and what is saved back is sane.
TEST_F(SettingsTest, ExtremeNumbersGiveAWindowOnTheScreenAndAVolumeOnTheKnob) {
    WriteAll(settings, "[RECT]\r\nTOP=2147483647\r\nLEFT=2147483647\r\nRIGHT=2147483647\r\n"
                       "BOTTOM=2147483647\r\n[KNOB]\r\nVOL=2147483647\r\n");
    TNamido1Form& f = MakeForm();
    const QSize area = f.screen()->availableGeometry().size();
    EXPECT_LE(f.width(), area.width());
    EXPECT_LE(f.height(), area.height());
    EXPECT_GE(f.x(), 0);
    EXPECT_LE(f.x(), area.width());
    EXPECT_EQ(f.TsumamiVol1->Position(), 100);

    WriteAll(settings, "[KNOB]\r\nVOL=-2147483647\r\n");
    EXPECT_EQ(MakeForm().TsumamiVol1->Position(), 0);
}

// Whatever a numeric key holds, a save made at once writes values the window
// really has, each in its range: a volume on the knob, a size the font dialog
// offers, 0 or 1 for an option, and a window on the work area.
TEST_F(SettingsTest, NoValueOutOfRangeIsWrittenBack) {
    const struct {
        QByteArray section;
        QByteArray key;
    } keys[] = {{"KNOB", "VOL"}, {"FONT", "SIZE"},   {"FONT", "BOLD"},   {"FONT", "ITALIC"},
                {"RECT", "TOP"}, {"RECT", "LEFT"},   {"RECT", "RIGHT"},  {"RECT", "BOTTOM"},
                {"SET", "LOOP"}, {"SET", "TOPMOST"}, {"SET", "CONTROL"}, {"SET", "SNAP"},
                {"SET", "HIGHP"}};
    const QByteArray values[] = {"0", "-1", "-2147483648", "2147483647", "text"};
    for (const auto& [section, key] : keys) {
        for (const QByteArray& value : values) {
            SCOPED_TRACE((section + "/" + key + "=" + value).toStdString());
            WriteAll(settings, "[" + section + "]\r\n" + key + "=" + value + "\r\n");
            TNamido1Form& f = MakeForm();
            access->saveSettings();

            const TMemIniFileW saved(settings);
            auto number = [&saved](const QByteArray& s, const QByteArray& k) {
                bool ok = false;
                const int n = saved.ReadTextValue(s, k, "?").toInt(&ok);
                EXPECT_TRUE(ok) << s.toStdString() << "/" << k.toStdString();
                return n;
            };
            EXPECT_EQ(number("KNOB", "VOL"), f.TsumamiVol1->Position());
            EXPECT_GE(f.TsumamiVol1->Position(), 0);
            EXPECT_LE(f.TsumamiVol1->Position(), 100);
            EXPECT_EQ(number("FONT", "SIZE"), f.font().pointSize());
            EXPECT_GE(f.font().pointSize(), 1);
            EXPECT_LE(f.font().pointSize(), 512);
            for (const char* option : {"LOOP", "TOPMOST", "CONTROL", "SNAP", "HIGHP"})
                EXPECT_EQ(number("SET", option) & ~1, 0) << option;
            for (const char* style : {"BOLD", "ITALIC"})
                EXPECT_EQ(number("FONT", style) & ~1, 0) << style;

            const QRect written(number("RECT", "LEFT"), number("RECT", "TOP"),
                                number("RECT", "RIGHT"), number("RECT", "BOTTOM"));
            EXPECT_EQ(written, f.frameGeometry());
            const QSize area = f.screen()->availableGeometry().size();
            EXPECT_GE(written.width(), 1);
            EXPECT_GE(written.height(), 1);
            // On the work area, at least in part, and not past its far edges.
            EXPECT_GT(int64_t(written.left()) + written.width(), 0);
            EXPECT_LE(int64_t(written.left()) + written.width(), area.width());
            EXPECT_GT(int64_t(written.top()) + written.height(), 0);
            EXPECT_LE(int64_t(written.top()) + written.height(), area.height());
        }
    }
}

// A folder of package lists as dpkg keeps them, one package naming `lines`.
QString MakePackageLists(const QTemporaryDir& temp, const QByteArray& lines) {
    const QString lists = temp.filePath("lists");
    QDir().mkpath(lists);
    WriteAll(lists + "/namido3.list", lines);
    return lists;
}

TEST(SettingsPath, BesideACarriedCopyInTheUsersFolderForAnInstalledOne) {
    QTemporaryDir temp;
    const QString shipped = temp.filePath("shipped");
    QDir().mkpath(shipped);
    const QString lists = MakePackageLists(temp, "/.\n/usr\n" + shipped.toUtf8() + "\n");
    const QString notAFolder = temp.filePath("file");
    QFile(notAFolder).open(QIODevice::WriteOnly);
    const QString config = "/home/u/.config/namido3/namido3.ini";

    struct Case {
        QString program;
        QString settings;
    } cases[] = {
        // A folder the user may write: a carried copy, such as a build.
        {temp.filePath("namido3"), temp.filePath("namido3.ini")},
        // A folder that cannot be written.
        {notAFolder + "/namido3", config},
        // Installed: even root, who may write there, keeps its settings apart.
        {"/usr/bin/namido3", config},
        {"/usr/local/bin/namido3", config},
        {shipped + "/namido3", config},
        {"", config},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SettingsPath(c.program, "/home/u/.config", lists).toStdString(),
                  c.settings.toStdString())
            << c.program.toStdString();
}

TEST(SettingsPath, AnInstalledCopyIgnoresAFileBesideIt) {
    QTemporaryDir temp;
    const QString lists = MakePackageLists(temp, temp.path().toUtf8() + "\n");
    WriteAll(temp.filePath("namido3.ini"), "[SET]\r\n");
    EXPECT_EQ(SettingsPath(temp.filePath("namido3"), "/cfg", lists), "/cfg/namido3/namido3.ini");
    // Without the package the file beside the copy is its settings.
    EXPECT_EQ(SettingsPath(temp.filePath("namido3"), "/cfg", temp.filePath("no-lists")),
              temp.filePath("namido3.ini"));
}

TEST_F(SettingsTest, ReopeningMovesAFileToTheTopAndTheThirtyFirstDropsTheOldest) {
    MakeForm();
    QStringList files;
    for (int i = 0; i < 31; ++i)
        files.append(MakeFile(QStringLiteral("clip%1.avi").arg(i)));
    for (int i = 0; i < 3; ++i) {
        access->addToHistory(files[i]);
        access->saveSettings();
    }
    access->addToHistory(files[0]);
    access->saveSettings();
    EXPECT_EQ(access->history(), QStringList({files[1], files[2], files[0]}));

    for (int i = 3; i < 31; ++i) {
        access->addToHistory(files[i]);
        access->saveSettings();
    }
    ASSERT_EQ(access->history().size(), 30);
    EXPECT_EQ(access->history().first(), files[2]); // files[1] was the oldest
    EXPECT_EQ(access->history().last(), files[30]);
    // Each one also went to the desktop's shared list of recent files.
    const QByteArray recent = ReadAll(temp.filePath("data/recently-used.xbel"));
    EXPECT_TRUE(recent.contains(QUrl::fromLocalFile(files[30]).toEncoded()));
    // Another letter case is another file on Linux.
    access->addToHistory(temp.filePath("CLIP30.avi"));
    EXPECT_EQ(access->history().last(), files[30]);
}

TEST_F(SettingsTest, TheSubmenuShowsNewestFirstWithAccessKeys) {
    MakeForm();
    QStringList files;
    for (int i = 0; i < 12; ++i)
        files.append(
            MakeFile(i == 3 ? QStringLiteral("A&B.avi") : QStringLiteral("f%1.mp4").arg(i)));
    for (const QString& file : files) {
        access->addToHistory(file);
        access->saveSettings();
    }
    access->hist1Click();
    QStringList captions;
    for (QAction* item : form->Hist1->actions()) {
        if (item->isVisible())
            captions.append(item->text());
    }
    EXPECT_EQ(captions, QStringList({"&0) f11.mp4", "&1) f10.mp4", "&2) f9.mp4", "&3) f8.mp4",
                                     "&4) f7.mp4", "&5) f6.mp4", "&6) f5.mp4", "&7) f4.mp4",
                                     "&8) A&&B.avi", "&9) f2.mp4", "&A) f1.mp4", "&B) f0.mp4"}));
    EXPECT_EQ(form->h[4]->toolTip(), files[3]);

    // A deleted file disappears from the submenu and from the file at the next save.
    QFile::remove(files[5]);
    access->hist1Click();
    EXPECT_FALSE(form->h[12]->isVisible());
    EXPECT_EQ(form->h[11]->text(), "&0) f11.mp4");
    access->saveSettings();
    TMemIniFileW ini(settings);
    EXPECT_EQ(ini.ReadWideValue("HIST", "6", ""), files[6]);
    EXPECT_EQ(ini.ReadWideValue("HIST", "12", ""), QString());

    // Choosing an entry queues exactly its path.
    access->pendingFiles().clear();
    form->h[1]->trigger();
    EXPECT_EQ(access->pendingFiles(), QStringList({files[0]}));
}

TEST_F(SettingsTest, ThirtyEntriesEndWithAccessKeyT) {
    MakeForm();
    for (int i = 0; i < 30; ++i) {
        access->addToHistory(MakeFile(QStringLiteral("g%1.avi").arg(i)));
        access->saveSettings();
    }
    access->hist1Click();
    EXPECT_EQ(form->h[30]->text(), "&0) g29.avi");
    EXPECT_EQ(form->h[1]->text(), "&T) g0.avi");
}

TEST(HistoryCaption, DoublesEveryAmpersand) {
    EXPECT_EQ(HistoryCaption("/v/A&B.avi"), "A&&B.avi");
    EXPECT_EQ(HistoryCaption("/v/&&x&"), "&&&&x&&");
    EXPECT_EQ(HistoryCaption("/v:w/name"), "name");
}

} // namespace
