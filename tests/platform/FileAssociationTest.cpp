/*
 * Runs AssociateFileTypes in a private home and checks the result both in the files it writes and
 * through the desktop's own tools. The fixture supplies a program path that holds a harmless
 * recording script; each test prepares the home, associates, then reads back the desktop entry and
 * the list of default applications. An empty string from AssociateFileTypes means success, and
 * otherwise it is the path of the file that failed. InstalledCopyTest adds a second, installed
 * copy of the program and asks GLib which of the two entries it offers.
 */
#include "DesktopToolsSupport.h"
#include "PeerSupport.h"

#include "fixtures.h"
#include "platform/FileAssociation.h"

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QSet>
#include <gtest/gtest.h>

#include <algorithm>

namespace namido {
namespace {

// Gives an empty array for a missing or unreadable file as well as for an empty one, so a test
// that compares two readings has to rule out emptiness first.
QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent folders before opening, and replaces a file that is already there. A short
// write counts as failure.
bool Write(const QString& path, const QByteArray& contents) {
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly) &&
           file.write(contents) == contents.size();
}

class FileAssociationTest : public ::testing::Test {
protected:
    // The program's folder has non-ASCII letters in its name, so every test here also passes such
    // a path through the entry. The file has to exist and be executable for the entry's TryExec to
    // hold.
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
        // Only the name is matched, so no such file has to exist.
        const QMimeType type = database.mimeTypeForFile(
            QStringLiteral("clip") + QString::fromUtf16(extension), QMimeDatabase::MatchExtension);
        // An extension the database does not know gives its default type, which says nothing about
        // the association, so it is passed over.
        if (!type.isDefault()) {
            EXPECT_TRUE(types.contains(type.name())) << type.name().toStdString();
        }
    }
    // A set drops duplicates, so the sizes differ as soon as one type is listed twice.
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
    // The other player is a real executable with a valid entry for video/x-msvideo. It therefore
    // stays a working candidate, and the new default has to win over it rather than over a broken
    // entry.
    ASSERT_TRUE(test::PrivateHome::WriteRecorder(other, home.path("other")));
    ASSERT_TRUE(Write(home.dataHome() + "/applications/other.desktop",
                      "[Desktop Entry]\nType=Application\nName=Other\nExec=" +
                          QFile::encodeName(other) + " %f\nMimeType=video/x-msvideo;\n"));
    // One line to be taken over, video/x-msvideo, among lines that must survive: a comment, a
    // choice for a type outside the association, and a section of another kind.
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
    // The default environment is read at the call, after the fixture has changed the process, so
    // this tool runs in the private home too.
    const test::ToolResult check = test::RunTool(QStringLiteral("desktop-file-validate"), {entry});
    EXPECT_EQ(check.exitCode, 0) << check.output.toStdString();
    const QStringList types = AssociatedMimeTypes();
    for (const QString& type : types) {
        // The query prints the id of the desktop file that would open the type, followed by a line
        // end that trimmed() removes.
        const test::ToolResult query = test::RunTool(
            QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), type},
            home.environment());
        EXPECT_EQ(query.output.trimmed(), QStringLiteral("namido3.desktop")) << type.toStdString();
    }
    const QString list = QString::fromUtf8(Contents(MimeAppsListPath()));
    // The last string spans two lines, so the removed association must still stand directly under
    // its own heading.
    for (const char* kept : {"# chosen by hand\n", "text/plain=other.desktop\n",
                             "[Removed Associations]\nimage/png=other.desktop;\n"})
        EXPECT_TRUE(list.contains(QLatin1String(kept))) << kept;
    EXPECT_FALSE(list.contains(QLatin1String("video/x-msvideo=other.desktop")));
    // The cache is checked only where the tool that builds it is installed. Nothing in this test
    // runs that tool, so a cache in the folder comes from the association.
    if (test::Missing(QStringLiteral("update-desktop-database")).isEmpty()) {
        EXPECT_TRUE(QString::fromUtf8(Contents(home.dataHome() + "/applications/mimeinfo.cache"))
                        .contains(QLatin1String("video/x-msvideo=")));
    }
}

// What GLib, and so a GLib-based file manager, offers for a type: its default
// application and every application registered for it, by desktop-file id.
struct GLibChoice {
    QString defaultApp;
    QStringList registered;
};

// Reads the text that "gio mime" prints, so the environment must select English messages. A failed
// run is recorded as a test failure, but whatever was printed is still parsed.
GLibChoice AskGLib(const QString& type, const QProcessEnvironment& environment) {
    const test::ToolResult answer =
        test::RunTool(QStringLiteral("gio"), {QStringLiteral("mime"), type}, environment);
    EXPECT_EQ(answer.exitCode, 0) << answer.errors.toStdString();
    GLibChoice choice;
    bool inRegistered = false;
    for (const QString& line : answer.output.split(QLatin1Char('\n'))) {
        // The id is what follows the last ": " on the line, as in "Default application for X:
        // namido3.desktop".
        if (line.startsWith(QLatin1String("Default application for ")))
            choice.defaultApp = line.section(QStringLiteral(": "), -1).trimmed();
        else if (line.startsWith(QLatin1Char('\t')) && inRegistered)
            choice.registered << line.trimmed();
        // A line without a tab is a heading and decides whether the indented lines after it count.
        // The recommended applications, which come under a heading of their own, are thus left out
        // of the registered ones.
        if (!line.startsWith(QLatin1Char('\t')))
            inRegistered = line.startsWith(QLatin1String("Registered applications:"));
    }
    return choice;
}

// Keeps the order of the remaining lines. A key must stand at the start of the line and be
// followed by the equals sign, so "Exec" alone would not drop a TryExec line.
QList<QByteArray> LinesWithout(const QByteArray& entry, const QList<QByteArray>& keys) {
    QList<QByteArray> kept;
    for (const QByteArray& line : entry.split('\n')) {
        if (!std::any_of(keys.begin(), keys.end(),
                         [&](const QByteArray& key) { return line.startsWith(key + '='); }))
            kept << line;
    }
    return kept;
}

// The program installed under a prefix of the test's own, which the desktop's
// tools read as the system's data folder, its applications cache refreshed as
// a package's installation does.
class InstalledCopyTest : public FileAssociationTest {
protected:
    void SetUp() override {
        FileAssociationTest::SetUp();
        // A skip or a failed assertion in SetUp keeps the test body from running, so the body can
        // rely on the installed copy.
        for (const QString& tool :
             {QStringLiteral("gio"), QStringLiteral("update-desktop-database"),
              QStringLiteral("cmake")}) {
            if (!test::Missing(tool).isEmpty())
                GTEST_SKIP() << test::Missing(tool).toStdString();
        }
        const QString prefix = home.path(QStringLiteral("usr"));
        // Installs from the build folder, with the prefix given here in place of the configured
        // one.
        const test::ToolResult install =
            test::RunTool(QStringLiteral("cmake"), {QStringLiteral("--install"), test::binaryDir(),
                                                    QStringLiteral("--prefix"), prefix});
        ASSERT_EQ(install.exitCode, 0) << install.errors.toStdString();
        installedEntry = prefix + QStringLiteral("/share/applications/namido3.desktop");
        ASSERT_TRUE(QFile::exists(installedEntry));
        const test::ToolResult cache =
            test::RunTool(QStringLiteral("update-desktop-database"),
                          {prefix + QStringLiteral("/share/applications")});
        ASSERT_EQ(cache.exitCode, 0) << cache.errors.toStdString();
        // The MIME database, and nothing else, of the machine's own data folder.
        ASSERT_TRUE(QDir().mkpath(home.path(QStringLiteral("system"))));
        ASSERT_TRUE(QFile::link(QStringLiteral("/usr/share/mime"),
                                home.path(QStringLiteral("system/mime"))));
        desktop = home.environment();
        // The installed entry's TryExec names the program as found in PATH.
        desktop.insert(QStringLiteral("PATH"),
                       prefix + QStringLiteral("/bin:") + desktop.value(QStringLiteral("PATH")));
        // These two folders replace the machine's data folders. Applications installed on the
        // machine would otherwise be candidates too, and could be picked as the default for a
        // type.
        desktop.insert(QStringLiteral("XDG_DATA_DIRS"),
                       prefix + QStringLiteral("/share:") + home.path(QStringLiteral("system")));
        // AskGLib looks for English headings. LANGUAGE is removed because it can select a
        // translation even when LC_ALL is set.
        desktop.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        desktop.remove(QStringLiteral("LANGUAGE"));
    }

    // The installed entry is offered for files it plays that the association
    // leaves alone, and for the associated types as their default.
    void ExpectOffered(const char* when) {
        // The test calls this in three situations; the trace tells which one a failure belongs to.
        SCOPED_TRACE(when);
        for (const char* type : {"video/mp4", "video/x-matroska", "audio/mpeg"}) {
            EXPECT_TRUE(AskGLib(QLatin1String(type), desktop)
                            .registered.contains(QStringLiteral("namido3.desktop")))
                << type;
        }
        // WMA derives from ASF and takes its default.
        const QStringList associated = AssociatedMimeTypes() << QStringLiteral("audio/x-ms-wma");
        for (const QString& type : associated)
            EXPECT_EQ(AskGLib(type, desktop).defaultApp, QStringLiteral("namido3.desktop"))
                << type.toStdString();
    }

    QString installedEntry;
    QProcessEnvironment desktop;
};

// The same offers are checked in three states, in this order: only the installed entry, the user's
// entry on top of it, and the user's entry with its program deleted.
TEST_F(InstalledCopyTest, TheUsersEntryHidesTheInstalledOneWithoutTakingAnythingAway) {
    ExpectOffered("installed");

    ASSERT_EQ(AssociateFileTypes(program), QString());

    ExpectOffered("associated");
    // Every line of the installed entry, translations included, but the
    // program it starts.
    const QByteArray installed = Contents(installedEntry);
    const QByteArray users = Contents(UserDesktopEntryPath());
    EXPECT_EQ(LinesWithout(users, {"Exec", "TryExec"}),
              LinesWithout(installed, {"Exec", "TryExec"}));
    // The line break in front keeps "Exec=" from matching the end of "TryExec=".
    EXPECT_TRUE(users.contains("\nExec=" + program.toUtf8() + " %F\n")) << users.toStdString();
    EXPECT_TRUE(users.contains("\nTryExec=" + program.toUtf8() + "\n")) << users.toStdString();

    // This copy gone, its entry no longer runs anything: the installed one
    // takes over again.
    ASSERT_TRUE(QFile::remove(program));
    // Only the program was removed. The user's entry and the list of choices are still in place,
    // so the entry's TryExec now names a missing file.
    ExpectOffered("after this copy was deleted");
}

TEST_F(FileAssociationTest, RunningItAgainLeavesTheSameFiles) {
    ASSERT_EQ(AssociateFileTypes(program), QString());
    const QByteArray entry = Contents(UserDesktopEntryPath());
    const QByteArray list = Contents(MimeAppsListPath());
    // Without these two checks, files that were never written would compare as equal below.
    ASSERT_FALSE(entry.isEmpty());
    ASSERT_FALSE(list.isEmpty());

    ASSERT_EQ(AssociateFileTypes(program), QString());

    EXPECT_EQ(Contents(UserDesktopEntryPath()), entry);
    EXPECT_EQ(Contents(MimeAppsListPath()), list);
}

TEST_F(FileAssociationTest, AnEntryThatCannotBeWrittenStopsBeforeTheChoices) {
    // The applications folder is really a file.
    ASSERT_TRUE(Write(home.dataHome() + "/applications", "not a folder"));

    // The path returned is that of the entry, the first file to fail. With no list written, no
    // type is left pointing at an entry that does not exist.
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
    // The path exists but cannot be opened as a file, which must be told apart from a list that
    // does not exist yet and may be created.
    ASSERT_TRUE(QDir().mkpath(MimeAppsListPath())); // a folder where the list belongs

    EXPECT_EQ(AssociateFileTypes(program), MimeAppsListPath());
    EXPECT_TRUE(QFileInfo(MimeAppsListPath()).isDir());
}

} // namespace
} // namespace namido
