/*
 * Checks which folders EnsurePrivateFolder accepts and what mode it leaves them with. Each test
 * builds its cases inside a fresh temporary folder and compares the permission bits afterwards.
 * Links, plain files, missing parents and folders of another user must be refused.
 */
#include "platform/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace namido {
namespace {

mode_t ModeOf(const QString& path) {
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    // The mask drops the file type but keeps the setuid, setgid and sticky bits, so a comparison
    // with 0700 also fails if one of those is set.
    return info.st_mode & 07777;
}

class PrivateFolderTest : public ::testing::Test {
protected:
    QString at(const char* name) const { return m_base.filePath(QString::fromLatin1(name)); }
    QTemporaryDir m_base;
};

TEST_F(PrivateFolderTest, MissingFolderIsMadeForThisUserAlone) {
    EXPECT_TRUE(EnsurePrivateFolder(at("fresh")));
    EXPECT_EQ(ModeOf(at("fresh")), 0700u);
}

TEST_F(PrivateFolderTest, OwnFolderOpenToOthersIsClosed) {
    // The umask trims the mode mkdir gives, so chmod sets the wide-open one explicitly.
    QDir().mkdir(at("open"));
    ::chmod(QFile::encodeName(at("open")).constData(), 0777);
    EXPECT_TRUE(EnsurePrivateFolder(at("open")));
    EXPECT_EQ(ModeOf(at("open")), 0700u);
}

TEST_F(PrivateFolderTest, AnythingButOwnRealFolderIsRefused) {
    QDir().mkdir(at("target"));
    ::chmod(QFile::encodeName(at("target")).constData(), 0755);
    QFile::link(at("target"), at("link"));
    QFile plain(at("plain"));
    plain.open(QIODevice::WriteOnly);
    QDir().mkdir(at("theirs"));
    // Giving a folder away needs privilege; without it the folder stays ours and its check below
    // is left out.
    const bool chowned = ::chown(QFile::encodeName(at("theirs")).constData(), 65534, 65534) == 0;

    EXPECT_FALSE(EnsurePrivateFolder(at("link")));
    EXPECT_EQ(ModeOf(at("target")), 0755u) << "the link was followed";
    EXPECT_FALSE(EnsurePrivateFolder(at("plain")));
    EXPECT_FALSE(EnsurePrivateFolder(at("missing/child")));
    if (chowned) {
        EXPECT_FALSE(EnsurePrivateFolder(at("theirs")));
    }
}

} // namespace
} // namespace namido
