/*
 * Checks Linux versions of path, file and command-line helpers. The splitting tests work on text
 * alone, while FilesTest gives each of its tests a fresh temporary folder to work on. Two tests
 * change the current folder, which the whole process shares, and put it back at the end. The last
 * test runs this same binary again as a child and compares the parameters the child reports.
 */
#include "unicode/wsFileOp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>
#include <thread>
#include <utime.h>

using namespace namido;
using namespace std::chrono_literals;

namespace {

// The extension includes its dot and starts at the last dot after the last slash. "/a.b/c"
// therefore has none and gains ".ini" at the end, while in "/a/.b" the whole name is the extension
// and is replaced, giving "/a/.ini". The folder loses its closing slash, except for the root and
// after a doubled slash: "/a//b" keeps "/a//".
struct SplitCase {
    const char* path;
    const char* ext;
    const char* dir;
    const char* name;
    const char* withIni;
};

// Colons and backslashes are ordinary characters on Linux; only '/' separates.
const SplitCase kSplitCases[] = {
    {"/a/b.avi", ".avi", "/a", "b.avi", "/a/b.ini"},
    {"/b.avi", ".avi", "/", "b.avi", "/b.ini"},
    {"/a.b/c", "", "/a.b", "c", "/a.b/c.ini"},
    {"/dir.old/file", "", "/dir.old", "file", "/dir.old/file.ini"},
    {"/a/name.", ".", "/a", "name.", "/a/name.ini"},
    {"/a/.b", ".b", "/a", ".b", "/a/.ini"},
    {"/a/C:b.avi", ".avi", "/a", "C:b.avi", "/a/C:b.ini"},
    {"/a/x\\y.mp4", ".mp4", "/a", "x\\y.mp4", "/a/x\\y.ini"},
    {"/a:b/c", "", "/a:b", "c", "/a:b/c.ini"},
    {"bare.mkv", ".mkv", "", "bare.mkv", "bare.ini"},
    {"/", "", "/", "", "/.ini"},
    {"/a//b", "", "/a//", "b", "/a//b.ini"},
    {"", "", "", "", ".ini"},
    {"/番組/日本語.mp4", ".mp4", "/番組", "日本語.mp4", "/番組/日本語.ini"},
};

class SplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, SplitsAtSlashOnly) {
    const SplitCase& c = GetParam();
    const QString path = QString::fromUtf8(c.path);
    EXPECT_EQ(ExtractFileExtW(path), QString::fromUtf8(c.ext));
    EXPECT_EQ(ExtractFileDirW(path), QString::fromUtf8(c.dir));
    EXPECT_EQ(ExtractFileNameW(path), QString::fromUtf8(c.name));
    EXPECT_EQ(ChangeFileExtW(path, QStringLiteral(".ini")), QString::fromUtf8(c.withIni));
}

INSTANTIATE_TEST_SUITE_P(Paths, SplitTest, ::testing::ValuesIn(kSplitCases));

TEST(ExpandFileNameW, MakesAbsoluteWithoutResolvingLinks) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The temporary folder may itself be reached through a link, so its resolved path is taken
    // first.
    const QString base = QFileInfo(dir.path()).canonicalFilePath();
    ASSERT_TRUE(QFile::link(base, base + "/link"));
    const QString old = QDir::currentPath();
    QDir::setCurrent(base + "/link");

    // Expected values start from QDir::currentPath(), because the system may report the current
    // folder by another path than the one used to enter it.
    EXPECT_EQ(ExpandFileNameW("clip.mp4"), QDir::currentPath() + "/clip.mp4");
    // Neither a nor b exists, so the dots are worked out on the text: "a/.." cancels and each "."
    // drops, leaving b/c.avi.
    EXPECT_EQ(ExpandFileNameW("./a/../b/./c.avi"), QDir::currentPath() + "/b/c.avi");
    // Two ".." use up x and y, and the third has no effect at the root.
    EXPECT_EQ(ExpandFileNameW("/x/y/../../../z"), "/z");
    EXPECT_EQ(ExpandFileNameW("/a:b/c\\d"), "/a:b/c\\d");
    EXPECT_EQ(ExpandFileNameW(""), "");
    // A name of 300 characters is over the 255 bytes that common Linux file systems allow, so this
    // path cannot exist, yet it must come back uncut.
    const QString longName = QString(300, QLatin1Char('n'));
    EXPECT_EQ(ExpandFileNameW("/" + longName + "/" + longName), "/" + longName + "/" + longName);
    QDir::setCurrent(old);
}

TEST(ShortPathNameW, IsTheIdentity) {
    EXPECT_EQ(ShortPathNameW("/a b/c.avi"), "/a b/c.avi");
}

// googletest builds a new fixture for each test, and QTemporaryDir deletes its folder with it, so
// changes to modes, times or links do not reach the next test.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        root = dir.path();
        file = root + "/file.avi";
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        QDir(root).mkdir("folder");
    }
    QTemporaryDir dir;
    QString root;
    QString file;
};

// Only files count, so a folder gives false, and a link is judged by its target. Both functions
// must agree on each case.
TEST_F(FilesTest, ExistenceOfEachKindOfEntry) {
    ASSERT_TRUE(QFile::link(file, root + "/link.avi"));
    ASSERT_TRUE(QFile::link(root + "/gone.avi", root + "/dangling.avi"));

    const struct {
        QString path;
        bool exists;
    } cases[] = {
        {file, true},       {root + "/folder", false},  {root + "/missing.avi", false},
        {QString(), false}, {root + "/link.avi", true}, {root + "/dangling.avi", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileExistsW(c.path), c.exists) << c.path.toStdString();
        EXPECT_EQ(PlainFileExistsW(c.path), c.exists) << c.path.toStdString();
    }
}

TEST_F(FilesTest, RelativePathsAreCheckedAgainstTheCurrentFolder) {
    const QString old = QDir::currentPath();
    QDir::setCurrent(root);
    EXPECT_TRUE(FileExistsW("file.avi"));
    EXPECT_TRUE(FileExistsW("folder/../file.avi"));
    EXPECT_FALSE(FileExistsW("folder"));
    QDir::setCurrent(old);
}

TEST_F(FilesTest, AFileInAFolderWithoutPermissionStillExistsForRoot) {
    // Permission bits do not stop root; a user who cannot search the folder
    // cannot see the file, which stat reports the same way as a missing one.
    const QString locked = root + "/locked";
    QDir(root).mkdir("locked");
    // The file has to be created while the folder is still open to its owner, before its mode
    // drops to 0.
    QFile f(locked + "/inside.avi");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ::chmod(QFile::encodeName(locked).constData(), 0);
    // The expected value depends on who runs the test: true for root, false for other users. The
    // mode is restored afterwards so that an ordinary user can still clean up the folder.
    EXPECT_EQ(FileExistsW(locked + "/inside.avi"), ::geteuid() == 0);
    ::chmod(QFile::encodeName(locked).constData(), 0700);
}

// The packed date counts years from 1980 and cannot hold 1971, so FileAgeW gives -1 for a file
// that does exist. An age of -1 is thus no proof that a file is missing.
TEST_F(FilesTest, ATimeBefore1980DoesNotMakeAFileMissing) {
    struct utimbuf old {};
    old.actime = old.modtime = 86400 * 365; // 1971
    ASSERT_EQ(::utime(QFile::encodeName(file).constData(), &old), 0);
    EXPECT_TRUE(FileExistsW(file));
    EXPECT_EQ(FileAgeW(file), -1);
}

TEST_F(FilesTest, FileAgePacksTheLocalTime) {
    struct tm when {};
    when.tm_year = 2024 - 1900;
    when.tm_mon = 6 - 1;
    when.tm_mday = 15;
    when.tm_hour = 13;
    when.tm_min = 45;
    when.tm_sec = 31;
    // -1 lets mktime decide whether daylight saving time applies, so 13:45:31 stays the local time
    // in any zone.
    when.tm_isdst = -1;
    struct utimbuf times {};
    times.actime = times.modtime = mktime(&when);
    ASSERT_EQ(::utime(QFile::encodeName(file).constData(), &times), 0);
    // Year since 1980, month and day are packed as 44, 6 and 15, which gives 0x58CF.
    const uint32_t date = (2024 - 1980) << 9 | 6 << 5 | 15;
    // Seconds are stored in steps of two to fit five bits: 31 / 2 is 15, and the odd second is
    // lost. The result is 0x6DAF, the low half of the value.
    const uint32_t time = 13 << 11 | 45 << 5 | 31 / 2;
    EXPECT_EQ(uint32_t(FileAgeW(file)), date << 16 | time);
    EXPECT_EQ(FileAgeW(root + "/folder"), -1);
    EXPECT_EQ(FileAgeW(root + "/missing"), -1);
}

// A missing file and an empty path also report true, so true does not show that the file exists.
TEST_F(FilesTest, ReadOnlyFollowsTheWriteBits) {
    EXPECT_FALSE(FileIsReadOnlyW(file));
    ::chmod(QFile::encodeName(file).constData(), 0444);
    EXPECT_TRUE(FileIsReadOnlyW(file)); // also for root
    ::chmod(QFile::encodeName(file).constData(), 0644);
    EXPECT_TRUE(FileIsReadOnlyW(root + "/missing.ini"));
    EXPECT_TRUE(FileIsReadOnlyW(QString()));
}

// The call must return while the probe is still asleep, so a probe may outlive its caller's
// locals; this one captures nothing. The 30 s bound leaves room for a slow machine but is far
// below the probe's hour.
TEST(ProbeWithTimeLimit, AProbeThatNeverAnswersCountsAsFalseWithinTheLimit) {
    const auto start = std::chrono::steady_clock::now();
    const bool answer = ProbeWithTimeLimit(
        [] {
            std::this_thread::sleep_for(1h);
            return true;
        },
        200ms);
    EXPECT_FALSE(answer);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
}

TEST(ProbeWithTimeLimit, AnswersInTimeAreKept) {
    EXPECT_TRUE(ProbeWithTimeLimit([] { return true; }, 10s));
    EXPECT_FALSE(ProbeWithTimeLimit([] { return false; }, 10s));
    // An exception from the probe counts as false. The return type is spelled out because a body
    // that only throws would be deduced as void.
    EXPECT_FALSE(ProbeWithTimeLimit([]() -> bool { throw 1; }, 10s));
}

// Index 0 is the program itself with links resolved; an index outside the range gives an empty
// string.
TEST(ParamStrW, ProgramPathAndBoundaries) {
    EXPECT_EQ(ParamStrW(0), QFileInfo("/proc/self/exe").canonicalFilePath());
    EXPECT_EQ(ParamStrW(-1), QString());
    EXPECT_EQ(ParamStrW(ParamCountW() + 1), QString());
}

// ParamStrW reads this process's own command line, so a child copy of this test
// binary writes what it sees to the file named by NAMIDO_PRINT_PARAMS.
TEST(ParamStrW, ChildSeesEachArgumentWhole) {
    const QString report = qEnvironmentVariable("NAMIDO_PRINT_PARAMS");
    // The variable is set only for the child, which writes its report and returns here. Without
    // this return each child would start another.
    if (!report.isEmpty()) {
        QFile out(report);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // The loop goes one past the last parameter on purpose, to record the empty answer there.
        for (int i = 0; i <= ParamCountW() + 1; ++i)
            out.write((ParamStrW(i) + "\n").toUtf8());
        return;
    }
    QTemporaryDir dir;
    const QString reportFile = dir.filePath("params.txt");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("NAMIDO_PRINT_PARAMS", reportFile);
    child.setProcessEnvironment(env);
    const QString program = QFileInfo("/proc/self/exe").canonicalFilePath();
    // The filter keeps the child to this one test and is also its first parameter, so it appears
    // in the report.
    const QString filter = "--gtest_filter=ParamStrW.ChildSeesEachArgumentWhole";
    // QProcess passes the list without a shell, so the space and the quote arrive unchanged.
    child.start(program, {filter, "/tmp/a b/番組.mp4", "", "x\"y"});
    ASSERT_TRUE(child.waitForFinished(60000));
    QFile in(reportFile);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // Four parameters and the one past the end make five lines. Each ends in a newline, so
    // splitting yields a sixth, empty item.
    const QStringList lines = QString::fromUtf8(in.readAll()).split('\n');
    const QStringList expected{program, filter, "/tmp/a b/番組.mp4",
                               "x\"y", // the empty argument names nothing and is left out
                               "",     // one past the last argument
                               ""};
    EXPECT_EQ(lines, expected);
}

} // namespace
