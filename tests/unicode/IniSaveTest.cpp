/*
 * Checks what TMemIniFileW::SaveFile does to the folder and the file around it, beyond the text it
 * writes. Most tests set up a file, a link or an obstacle, run the same load, change and save, and
 * then compare the bytes, the permission bits and the folder listing. A save that cannot go
 * through must be silent and leave everything as it was, so the evidence is on disk and not in an
 * exception. Some cases need root, mounting or immutable files and skip themselves where the
 * machine refuses.
 */
#include "unicode/wsFileOp.h"
#include "unicode/wsMemIni.h"
#include "unicode/wsStream.h"

#include "UnicodeTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace namido {
namespace {

using test::ImmutableGuard;
using test::ReadFileBytes;
using test::WriteFileBytes;

// LOOP=0 here against the LOOP=1 that the tests write, so the bytes alone tell whether a save went
// through.
const QByteArray kOldContent = "[SET]\r\nLOOP=0\r\n\r\n";

// Follows links and keeps the permission, set-id and sticky bits without the file type. A failed
// stat gives 0, which matches none of the modes expected below.
mode_t ModeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

class IniSaveTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString path(const QString& name) const { return dir_.filePath(name); }
    // Hidden entries have to be listed, because the temporary files of a save start with a dot and
    // a leftover would otherwise go unseen.
    QStringList entries(const QString& folder) const {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // Makes an object from the file, changes it and saves it; the save must
    // not throw whatever happens to the file.
    void saveChanged(const QString& iniPath) {
        // Constructed outside the no-throw check, so the file has to be readable or absent here; a
        // file that cannot be opened would throw before the save.
        TMemIniFileW ini(iniPath);
        ini.WriteBoolValue("SET", "LOOP", true);
        EXPECT_NO_THROW(ini.SaveFile());
    }

    // Deleted with its contents after TearDown, so whatever blocks deletion has to be lifted by
    // then.
    QTemporaryDir dir_;
};

TEST_F(IniSaveTest, NewFileGetsTheUsualPermissionsAndNoTemporaryFileStays) {
    // The umask belongs to the whole process, so it is fixed for this one save and put back before
    // the checks. Under 0022 the usual 0666 for new files becomes 0644.
    const mode_t mask = ::umask(0022);
    saveChanged(path("namido3.ini"));
    ::umask(mask);
    EXPECT_EQ(ModeOf(path("namido3.ini")), 0644u);
    // The whole listing is compared, so any extra file fails the test, whatever its name.
    EXPECT_EQ(entries(dir_.path()), QStringList{QStringLiteral("namido3.ini")});
}

TEST_F(IniSaveTest, ReplacedFileKeepsItsPermissionBits) {
    WriteFileBytes(path("a.ini"), kOldContent);
    // 0640 differs from the 0644 of a new file, so bits that were not carried over to the
    // replacement would show.
    ASSERT_EQ(::chmod(QFile::encodeName(path("a.ini")).constData(), 0640), 0);
    saveChanged(path("a.ini"));
    EXPECT_EQ(ModeOf(path("a.ini")), 0640u);
    EXPECT_TRUE(ReadFileBytes(path("a.ini")).startsWith("[SET]\r\nLOOP=1\r\n"));
}

TEST_F(IniSaveTest, SymbolicLinkStaysAndItsFileIsReplaced) {
    QDir().mkpath(path("real"));
    WriteFileBytes(path("real/a.ini"), kOldContent);
    // The link text is relative and counts from the link's own folder, so the save has to resolve
    // it there and not from the current directory.
    ASSERT_TRUE(QFile::link(QStringLiteral("real/a.ini"), path("link.ini")));
    saveChanged(path("link.ini"));
    // Replacing the path itself would turn the link into a plain file and leave real/a.ini old.
    EXPECT_TRUE(QFileInfo(path("link.ini")).isSymLink());
    EXPECT_TRUE(ReadFileBytes(path("real/a.ini")).startsWith("[SET]\r\nLOOP=1\r\n"));
    // The folder of the real file is checked as well, since a temporary file could have been left
    // beside the target instead of the link.
    EXPECT_EQ(entries(path("real")), QStringList{QStringLiteral("a.ini")});
}

// One way to make a save fail. The guard is handed back through the reference so that the obstacle
// outlasts the prepare function.
struct FailureCase {
    const char* name;
    // Prepares the folder; returns the settings path, or an empty string to
    // skip the case where the machine cannot make the failure.
    std::function<QString(const QString& folder, std::unique_ptr<ImmutableGuard>& guard)> prepare;
};

class IniSaveFailure : public IniSaveTest, public testing::WithParamInterface<FailureCase> {};

// Nothing changes and nothing is reported: no exception, the old file whole,
// no new file beside it.
TEST_P(IniSaveFailure, ChangesNothingAndReportsNothing) {
    // Owned by the test body: it holds during the save and is destroyed before the fixture deletes
    // the folder.
    std::unique_ptr<ImmutableGuard> guard;
    const QString iniPath = GetParam().prepare(dir_.path(), guard);
    if (iniPath.isEmpty())
        GTEST_SKIP() << "this file system cannot make the failure";
    // Taken from the settings path, because some cases place it below the temporary folder.
    const QString folder = QFileInfo(iniPath).absolutePath();
    const QStringList before = entries(folder);
    // Read before the save, so cases with no readable file compare the same result before and
    // after.
    const QByteArray old = ReadFileBytes(iniPath);

    TMemIniFileW ini(iniPath);
    ini.WriteBoolValue("SET", "LOOP", true);
    EXPECT_NO_THROW(ini.SaveFile());
    // The marker is set in memory even though nothing reached the disk, so the object does not
    // show that the save failed.
    EXPECT_EQ(ini.ReadTextValue("UNICODE", "+", ""), UnicodeMarker());
    EXPECT_EQ(ReadFileBytes(iniPath), old);
    EXPECT_EQ(entries(folder), before);
}

// Has to run before a guard is placed, as an immutable file or folder would refuse this write.
QString Existing(const QString& folder) {
    const QString iniPath = folder + QStringLiteral("/namido3.ini");
    WriteFileBytes(iniPath, kOldContent);
    return iniPath;
}

INSTANTIATE_TEST_SUITE_P(
    Table, IniSaveFailure,
    testing::Values(FailureCase{"ReadOnlyFile",
                                [](const QString& folder, std::unique_ptr<ImmutableGuard>&) {
                                    // Replacing a file by renaming needs write permission on the
                                    // folder, not on the file, so 0444 alone would not stop it.
                                    // The save has to respect the mode itself, also when run as
                                    // root.
                                    const QString iniPath = Existing(folder);
                                    ::chmod(QFile::encodeName(iniPath).constData(), 0444);
                                    return iniPath;
                                }},
                    FailureCase{"ImmutableFile",
                                [](const QString& folder, std::unique_ptr<ImmutableGuard>& guard) {
                                    const QString iniPath = Existing(folder);
                                    guard = std::make_unique<ImmutableGuard>(iniPath);
                                    // An inactive guard means that the obstacle could not be made,
                                    // so the empty path skips the case.
                                    return guard->active() ? iniPath : QString();
                                }},
                    FailureCase{"ImmutableFolderWithFile",
                                [](const QString& folder, std::unique_ptr<ImmutableGuard>& guard) {
                                    const QString iniPath = Existing(folder);
                                    guard = std::make_unique<ImmutableGuard>(folder);
                                    return guard->active() ? iniPath : QString();
                                }},
                    FailureCase{"ImmutableFolderWithoutFile",
                                [](const QString& folder, std::unique_ptr<ImmutableGuard>& guard) {
                                    // There is no old file here: the save would have to create
                                    // one, and an immutable folder refuses new entries.
                                    guard = std::make_unique<ImmutableGuard>(folder);
                                    return guard->active() ? folder + QStringLiteral("/namido3.ini")
                                                           : QString();
                                }},
                    FailureCase{"FolderThatIsAFile",
                                [](const QString& folder, std::unique_ptr<ImmutableGuard>&) {
                                    // A regular file stands where the path needs a folder, so
                                    // nothing can be opened or created below it.
                                    WriteFileBytes(folder + QStringLiteral("/plain"), "x");
                                    return folder + QStringLiteral("/plain/namido3.ini");
                                }},
                    FailureCase{"MissingFolder",
                                [](const QString& folder, std::unique_ptr<ImmutableGuard>&) {
                                    // The parent folder does not exist, and the save must not fail
                                    // loudly over it.
                                    return folder + QStringLiteral("/gone/namido3.ini");
                                }},
                    FailureCase{"SettingsPathIsAFolder",
                                [](const QString& folder, std::unique_ptr<ImmutableGuard>&) {
                                    // The name is taken by a folder, so neither reading nor
                                    // replacing it as a file can work. Construction must not throw
                                    // either.
                                    QDir(folder).mkdir(QStringLiteral("namido3.ini"));
                                    return folder + QStringLiteral("/namido3.ini");
                                }}),
    test::CaseName());

TEST_F(IniSaveTest, FileHeldByAnotherProcessStaysAsItIsUntilReleased) {
    WriteFileBytes(path("a.ini"), kOldContent);
    {
        // Denies writing but lets others read, so the object can load the file and it is the save
        // that meets the lock.
        test::HolderProcess reader(path("a.ini"), fmOpenRead | fmShareDenyWrite);
        ASSERT_TRUE(reader.holding());
        saveChanged(path("a.ini"));
        EXPECT_EQ(ReadFileBytes(path("a.ini")), kOldContent);
        EXPECT_EQ(entries(dir_.path()), QStringList{QStringLiteral("a.ini")});
    }
    // The holder is gone at the end of the block, and the same save now goes through. The earlier
    // failure leaves nothing behind that blocks it.
    saveChanged(path("a.ini"));
    EXPECT_TRUE(ReadFileBytes(path("a.ini")).startsWith("[SET]\r\nLOOP=1\r\n"));
}

// A small memory file system that the save fills up: the old file must stay
// whole. Needs the right to mount (root); skipped elsewhere.
class FullDiskTest : public IniSaveTest {
protected:
    void SetUp() override {
        IniSaveTest::SetUp();
        // Kept in the encoded form that mount takes, because TearDown needs the same bytes again.
        mountPoint_ = QFile::encodeName(path("small"));
        QDir().mkpath(path("small"));
        // Without the right to mount the flag stays false, and the test skips instead of filling
        // the real disk. 64k is 16 blocks of 4096 bytes.
        mounted_ = ::mount("tmpfs", mountPoint_.constData(), "tmpfs", 0, "size=64k") == 0;
    }
    void TearDown() override {
        // Has to happen before the folder is deleted, since a mount point cannot be removed.
        // MNT_DETACH takes the mount out of the tree even if something still uses it.
        if (mounted_)
            ::umount2(mountPoint_.constData(), MNT_DETACH);
    }

    QByteArray mountPoint_;
    bool mounted_ = false;
};

TEST_F(FullDiskTest, SaveThatDoesNotFitLeavesTheOldFileWhole) {
    if (!mounted_)
        GTEST_SKIP() << "cannot mount a memory file system here (" << strerror(errno) << ")";
    const QString iniPath = path("small/namido3.ini");
    // Written before the filler, while there is still room for it.
    WriteFileBytes(iniPath, kOldContent);
    // Fill every free block.
    QFile filler(path("small/filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'f');
    // The flush pushes each block out of Qt's buffer, so a full disk shows up at once and ends the
    // loop.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();

    TMemIniFileW ini(iniPath);
    for (int n = 1; n <= 30; ++n)
        ini.WriteWideValue(
            QStringLiteral("HIST"), QString::number(n),
            QStringLiteral("/home/me/動画/とても長いファイル名の動画ファイル%1.avi").arg(n));
    EXPECT_NO_THROW(ini.SaveFile());
    EXPECT_EQ(ReadFileBytes(iniPath), kOldContent);
    // The listing shows that no partly written temporary file remains on the full disk.
    EXPECT_EQ(entries(path("small")),
              (QStringList{QStringLiteral("filler"), QStringLiteral("namido3.ini")}));
}

// ---- Links of other users ----------------------------------------------------

constexpr uid_t kOtherUser = 65534; // nobody

// One combination of owners, with the verdict expected for it.
struct LinkCase {
    std::string name;
    bool linkIsOthers;   // the link in the settings folder
    bool targetIsOthers; // the file it leads to
    bool allowed;
};

class ForeignLinkTest : public IniSaveTest, public testing::WithParamInterface<LinkCase> {};

// As root, a link planted by someone else must not redirect the save to a file
// of its choosing; a user's own link to a file of their own stays writable.
TEST_P(ForeignLinkTest, OnlyALinkAndTargetOfThisUserAreWrittenThrough) {
    // Giving files away needs root. An ordinary user could not build the rows with foreign owners,
    // so the whole table is skipped.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give files to another user";
    const LinkCase& c = GetParam();
    // A private folder, as the settings folder of a careful user would be.
    ASSERT_EQ(::chmod(QFile::encodeName(dir_.path()).constData(), 0700), 0);
    const QString target = path("victim");
    WriteFileBytes(target, kOldContent);
    if (c.targetIsOthers) {
        ASSERT_EQ(::chown(QFile::encodeName(target).constData(), kOtherUser, kOtherUser), 0);
    }
    const QString link = path("namido3.ini");
    ASSERT_TRUE(QFile::link(target, link));
    if (c.linkIsOthers) {
        // lchown changes the link itself; chown would follow it and give away the target, which is
        // a different row of the table.
        ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), kOtherUser, kOtherUser), 0);
    }

    // The read-only query and the save have to agree. With a foreign link, allowed is false, so
    // the query must say true and the target must keep its old bytes.
    EXPECT_EQ(FileIsReadOnlyW(link), !c.allowed);
    saveChanged(link);
    EXPECT_EQ(ReadFileBytes(target) == kOldContent, !c.allowed);
    // Holds in both outcomes: a permitted save writes through the link and a refused one leaves it
    // alone.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

// All four combinations of owners; one foreign owner, of the link or of the target, is enough to
// refuse.
INSTANTIATE_TEST_SUITE_P(Owners, ForeignLinkTest,
                         testing::Values(LinkCase{"LinkOfAnotherUser", true, false, false},
                                         LinkCase{"TargetOfAnotherUser", false, true, false},
                                         LinkCase{"BothOfAnotherUser", true, true, false},
                                         LinkCase{"BothOfThisUser", false, false, true}),
                         test::CaseName());

TEST_F(IniSaveTest, ADanglingLinkOfAnotherUserCreatesNothing) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give files to another user";
    const QString target = path("would-be-created");
    const QString link = path("namido3.ini");
    // A link can be made without its target, so a save that followed it would create the file at
    // the place the link names.
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), kOtherUser, kOtherUser), 0);
    saveChanged(link);
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(IniSaveTest, AChainThroughALinkOfAnotherUserIsNotWritten) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give files to another user";
    WriteFileBytes(path("victim"), kOldContent);
    // The chain is namido3.ini, middle, victim. Its first link and its final file belong to this
    // user and just the middle link does not, so looking at the two ends would miss it; each step
    // has to be checked.
    ASSERT_TRUE(QFile::link(path("victim"), path("middle")));
    ASSERT_EQ(::lchown(QFile::encodeName(path("middle")).constData(), kOtherUser, kOtherUser), 0);
    ASSERT_TRUE(QFile::link(path("middle"), path("namido3.ini")));
    saveChanged(path("namido3.ini"));
    EXPECT_EQ(ReadFileBytes(path("victim")), kOldContent);
}

// ---- Leftovers of killed saves -----------------------------------------------

void MakeOld(const QString& file) {
    // The first entry leaves the access time alone, the second sets the modification time back by
    // 3600 seconds. The call below does not follow links, so a link is aged itself and not its
    // target.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(
        ::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// A leftover goes when it is old, unlocked, a regular file of this user and named as a dot, the
// settings name, a dot and eight characters. Each other file here breaks one of these conditions,
// and the first one breaks none.
TEST_F(IniSaveTest, ASaveRemovesOnlyAbandonedTemporaryFilesOfItsOwn) {
    WriteFileBytes(path("namido3.ini"), kOldContent);
    const QString abandoned = path(".namido3.ini.Ab3dE6gH");
    const QString fresh = path(".namido3.ini.fresh123");   // a save may still be writing it
    const QString locked = path(".namido3.ini.locked12");  // a save is writing it
    const QString others = path(".namido3.ini.others12");  // another user's
    const QString unlike = path(".namido3.ini.short");     // not the program's pattern
    const QString otherFile = path(".other.ini.Ab3dE6gH"); // another file's
    const QString link = path(".namido3.ini.linkLink");    // a link, never followed
    for (const QString& file : {abandoned, fresh, locked, others, unlike, otherFile})
        WriteFileBytes(file, "partial");
    // Points at the settings file, so following it during the clean-up would touch the very file
    // being saved.
    ASSERT_TRUE(QFile::link(path("namido3.ini"), link));
    // Done after the writing, which would renew the time. fresh is left out, so its age is what
    // protects it; the others are old and must be spared for their other property.
    for (const QString& file : {abandoned, locked, others, unlike, otherFile, link})
        MakeOld(file);
    // Works as root. Otherwise the file stays this user's and is an ordinary leftover, so its
    // survival is checked only when the change succeeded.
    const bool canGiveAway =
        ::chown(QFile::encodeName(others).constData(), kOtherUser, kOtherUser) == 0;
    // Has to stay open across the save, since the lock is what marks this old file as in use.
    TFileStreamW writer(locked, fmOpenReadWrite | fmShareExclusive);

    saveChanged(path("namido3.ini"));

    EXPECT_FALSE(QFileInfo::exists(abandoned));
    for (const QString& file : {fresh, locked, unlike, otherFile})
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    // The link is checked as a link, because QFileInfo::exists would follow it and report on the
    // settings file.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    if (canGiveAway) {
        EXPECT_TRUE(QFileInfo::exists(others));
    }
    EXPECT_TRUE(ReadFileBytes(path("namido3.ini")).contains("LOOP=1"));
}

} // namespace
} // namespace namido
