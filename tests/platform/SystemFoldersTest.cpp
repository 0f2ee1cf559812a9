#include "platform/SystemFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
