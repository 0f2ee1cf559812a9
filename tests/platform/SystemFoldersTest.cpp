#include "platform/SystemFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

#include <unistd.h>

namespace namido {
namespace {

void WriteList(const QString& path, const QByteArray& lines) {
    QFile list(path);
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(lines);
}

// Package lists as dpkg writes them, beside folders named in them or not.
class SystemFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(m_lists));
        for (const char* name : {"shipped", "shipped-last", "shipped-first", "near", "hand-made"})
            ASSERT_TRUE(QDir().mkpath(at(name)));
        WriteList(m_lists + "/a.list", "/.\n/usr\n" + at("shipped").toUtf8() + "\n" +
                                           at("near").toUtf8() + "x\n" +
                                           at("shipped-last").toUtf8());
        WriteList(m_lists + "/b.list", at("shipped-first").toUtf8() + "\n/usr/bin\n");
        // Not a file list: the md5sums of a package name files, never folders.
        WriteList(m_lists + "/b.md5sums", "0123  " + at("hand-made").toUtf8() + "\n");
    }
    QString at(const char* name) const { return m_base.filePath(QString::fromLatin1(name)); }

    QTemporaryDir m_base;
    QString m_lists = m_base.filePath(QStringLiteral("lists"));
};

TEST_F(SystemFoldersTest, FolderShippedByAPackageIsTheSystems) {
    struct Case {
        const char* folder;
        bool shipped;
    } cases[] = {
        {"shipped", true},       {"shipped-last", true}, // the list's last line, without a line end
        {"shipped-first", true},                         // the list's first line
        {"near", false},      // only a longer name that begins with it is listed
        {"hand-made", false}, // named in a file that is no file list
        {"missing", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsPackageFolder(at(c.folder), m_lists), c.shipped) << c.folder;
        EXPECT_EQ(IsSystemFolder(at(c.folder), m_lists), c.shipped) << c.folder;
    }
}

// Large lists are read a piece at a time: a folder's line is found wherever
// it falls, across the border of two pieces (64 KiB) too.
TEST_F(SystemFoldersTest, AFolderIsFoundWhereverItsLineFallsInALongList) {
    const QByteArray folder = at("deep").toUtf8();
    ASSERT_TRUE(QDir().mkpath(at("deep")));
    for (const int before : {65536 - 40, 65536 - 3, 65535, 65536, 65536 + 7, 3 * 65536 + 11}) {
        SCOPED_TRACE(before);
        const QString lists = m_base.filePath(QStringLiteral("long-%1").arg(before));
        ASSERT_TRUE(QDir().mkpath(lists));
        // Lines of other files filling `before` bytes, the folder, one more line.
        QByteArray list;
        while (list.size() < before) {
            const qsizetype line = std::min<qsizetype>(before - list.size(), 100);
            list += QByteArray(line - 1, 'f') + '\n';
        }
        WriteList(lists + "/c.list", list + folder + "\n/usr/share/deep\n");
        EXPECT_TRUE(IsPackageFolder(at("deep"), lists));
        WriteList(lists + "/c.list", list + folder + "er\n");
        EXPECT_FALSE(IsPackageFolder(at("deep"), lists));
    }
}

TEST_F(SystemFoldersTest, FolderOfAnotherOwnerIsNeverLookedUp) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can hand a folder to another user";
    ASSERT_EQ(::chown(QFile::encodeName(at("shipped")).constData(), 65534, 65534), 0);
    EXPECT_FALSE(IsPackageFolder(at("shipped"), m_lists));
}

TEST_F(SystemFoldersTest, RootUsrAndOptAreTheSystemsWhateverTheLists) {
    const QString none = at("no-lists");
    for (const char* folder :
         {"/", "/usr", "/usr/bin", "/usr/local/bin", "/opt", "/opt/namido3/bin"})
        EXPECT_TRUE(IsSystemFolder(QString::fromLatin1(folder), none)) << folder;
    for (const char* folder : {"/usr2", "/optical", "/home/u/usr", "/tmp"})
        EXPECT_FALSE(IsSystemFolder(QString::fromLatin1(folder), none)) << folder;
}

} // namespace
} // namespace namido
