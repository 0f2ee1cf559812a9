#include "DesktopToolsSupport.h"
#include "PeerSupport.h"

#include "platform/FileAssociation.h"

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QSet>
#include <gtest/gtest.h>

namespace namido {
namespace {

QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool Write(const QString& path, const QByteArray& contents) {
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly) &&
           file.write(contents) == contents.size();
}

class FileAssociationTest : public ::testing::Test {
protected:
    void SetUp() override {
        program = home.path(QStringLiteral("opt/ナミド3/namido3"));
        ASSERT_TRUE(test::PrivateHome::WriteRecorder(program, home.path("launched")));
    }

    test::PrivateHome home;
    QString program;
};

TEST(AssociatedTypes, EveryVideoExtensionTheDatabaseKnowsIsCovered) {
    const QStringList types = AssociatedMimeTypes();
    for (const char* type :
         {"video/mpeg", "application/vnd.ms-asf", "video/x-ms-wmv", "video/x-msvideo"})
        EXPECT_TRUE(types.contains(QLatin1String(type))) << type;
    // A file the desktop meets is typed by the same database: each extension
    // it knows lands on an associated type.
    const QMimeDatabase database;
    for (const char16_t* extension : kAssociatedExtensions) {
        const QMimeType type = database.mimeTypeForFile(
            QStringLiteral("clip") + QString::fromUtf16(extension), QMimeDatabase::MatchExtension);
        if (!type.isDefault()) {
            EXPECT_TRUE(types.contains(type.name())) << type.name().toStdString();
        }
    }
    EXPECT_EQ(QSet<QString>(types.begin(), types.end()).size(), types.size()) << "each type once";
}

TEST_F(FileAssociationTest, TheDesktopFindsThisProgramForEachTypeAndOtherChoicesStay) {
    for (const QString& tool :
         {QStringLiteral("xdg-mime"), QStringLiteral("desktop-file-validate")}) {
        if (!test::Missing(tool).isEmpty())
            GTEST_SKIP() << test::Missing(tool).toStdString();
    }
    // A player chosen before, and choices for other types.
    const QString other = home.path(QStringLiteral("opt/other/player"));
    ASSERT_TRUE(test::PrivateHome::WriteRecorder(other, home.path("other")));
    ASSERT_TRUE(Write(home.dataHome() + "/applications/other.desktop",
                      "[Desktop Entry]\nType=Application\nName=Other\nExec=" +
                          QFile::encodeName(other) + " %f\nMimeType=video/x-msvideo;\n"));
    const QByteArray before = "# chosen by hand\n"
                              "[Default Applications]\n"
                              "video/x-msvideo=other.desktop\n"
                              "text/plain=other.desktop\n"
                              "\n"
                              "[Removed Associations]\n"
                              "image/png=other.desktop;\n";
    ASSERT_TRUE(Write(MimeAppsListPath(), before));

    ASSERT_EQ(AssociateFileTypes(program), QString());

    const QString entry = home.dataHome() + "/applications/namido3.desktop";
    EXPECT_EQ(UserDesktopEntryPath(), entry);
    const test::ToolResult check = test::RunTool(QStringLiteral("desktop-file-validate"), {entry});
    EXPECT_EQ(check.exitCode, 0) << check.output.toStdString();
    const QStringList types = AssociatedMimeTypes();
    for (const QString& type : types) {
        const test::ToolResult query = test::RunTool(
            QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), type},
            home.environment());
        EXPECT_EQ(query.output.trimmed(), QStringLiteral("namido3.desktop")) << type.toStdString();
    }
    const QString list = QString::fromUtf8(Contents(MimeAppsListPath()));
    for (const char* kept : {"# chosen by hand\n", "text/plain=other.desktop\n",
                             "[Removed Associations]\nimage/png=other.desktop;\n"})
        EXPECT_TRUE(list.contains(QLatin1String(kept))) << kept;
    EXPECT_FALSE(list.contains(QLatin1String("video/x-msvideo=other.desktop")));
    if (test::Missing(QStringLiteral("update-desktop-database")).isEmpty()) {
        EXPECT_TRUE(QString::fromUtf8(Contents(home.dataHome() + "/applications/mimeinfo.cache"))
                        .contains(QLatin1String("video/x-msvideo=")));
    }
}

TEST_F(FileAssociationTest, RunningItAgainLeavesTheSameFiles) {
    ASSERT_EQ(AssociateFileTypes(program), QString());
    const QByteArray entry = Contents(UserDesktopEntryPath());
    const QByteArray list = Contents(MimeAppsListPath());
    ASSERT_FALSE(entry.isEmpty());
    ASSERT_FALSE(list.isEmpty());

    ASSERT_EQ(AssociateFileTypes(program), QString());

    EXPECT_EQ(Contents(UserDesktopEntryPath()), entry);
    EXPECT_EQ(Contents(MimeAppsListPath()), list);
}

TEST_F(FileAssociationTest, AnEntryThatCannotBeWrittenStopsBeforeTheChoices) {
    // The applications folder is really a file.
    ASSERT_TRUE(Write(home.dataHome() + "/applications", "not a folder"));

    EXPECT_EQ(AssociateFileTypes(program), UserDesktopEntryPath());
    EXPECT_FALSE(QFile::exists(MimeAppsListPath()));
}

TEST_F(FileAssociationTest, ChoicesThatCannotBeWrittenKeepTheEntryWrittenBefore) {
    // The configuration folder is really a file.
    ASSERT_TRUE(QDir(home.configHome()).removeRecursively());
    ASSERT_TRUE(Write(home.configHome(), "not a folder"));

    EXPECT_EQ(AssociateFileTypes(program), MimeAppsListPath());
    EXPECT_TRUE(QFile::exists(UserDesktopEntryPath()));
}

TEST_F(FileAssociationTest, ChoicesThatCannotBeReadAreNotReplaced) {
    ASSERT_TRUE(QDir().mkpath(MimeAppsListPath())); // a folder where the list belongs

    EXPECT_EQ(AssociateFileTypes(program), MimeAppsListPath());
    EXPECT_TRUE(QFileInfo(MimeAppsListPath()).isDir());
}

} // namespace
} // namespace namido
