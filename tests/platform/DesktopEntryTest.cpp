/*
 * Checks that a desktop entry can be made for one copy of the program and that a launcher then
 * starts that very copy. The entry begins as a template whose placeholder gives way to the
 * playable types, and WithProgram puts a program's path into its command lines. The first tests
 * compare the resulting text, including the quoting of single arguments. The last one runs the
 * whole chain in a temporary folder: a recorder takes the program's place, GLib launches the entry
 * with a clicked file, and the recorded argument is compared with that file's path.
 */
#include "DesktopToolsSupport.h"
#include "PeerSupport.h"

#include "platform/DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace namido {
namespace {

// Opening a file does not create its folder, so that is made first. Any failed step, a short write
// included, gives false. The file is closed when the function returns, so the entry is complete
// for whoever reads it next.
bool WriteEntry(const QString& path, const QByteArray& entry) {
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly) &&
           file.write(entry) == entry.size();
}

TEST(DesktopEntry, TheInstalledEntryIsTheTemplateWithThePlayableTypes) {
    const QByteArray entry =
        InstalledDesktopEntry("[Desktop Entry]\nName=N\nMimeType=@MIME_TYPES@\n");
    const QList<QByteArray> lines = entry.split('\n');
    // Three line ends split into four parts, the last one empty. A list of types broken over
    // several lines would give more.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[1], "Name=N");
    // The semicolon is part of the search, so that a longer type starting alike does not pass for
    // the one wanted.
    for (const char* type : {"video/mp4", "video/x-matroska", "audio/mpeg", "video/mpeg"})
        EXPECT_TRUE(lines[2].contains(QByteArray(type) + ';')) << type;
    EXPECT_TRUE(lines[2].endsWith(';'));
    // The program's own copy of the template is the one the build installs.
    EXPECT_TRUE(InstalledDesktopEntry().contains("\nName=ナミド3\n"));
    EXPECT_FALSE(InstalledDesktopEntry().contains("@MIME_TYPES@"));
}

TEST(DesktopEntry, OnlyExecAndTryExecNameTheProgram) {
    const QByteArray installed = "# made for the package\n"
                                 "[Desktop Entry]\n"
                                 "Name=ナミド3\n"
                                 "Name[en]=Namido 3\n"
                                 "Comment[en]=Plays media\n"
                                 "Exec=namido3 %F\n"
                                 "TryExec=namido3\n"
                                 "MimeType=video/mp4;audio/mpeg;\n"
                                 "StartupWMClass=namido3\n"
                                 "\n"
                                 "[Desktop Action Window]\n"
                                 "Name=New window\n"
                                 "Exec = namido3 --window\n";
    // Exec is a command line, so a path with a blank is quoted there, while TryExec holds a bare
    // path and stays unquoted. What follows the program, %F or --window, is kept. The blanks
    // around the equals sign go, and StartupWMClass keeps its value though it equals the program's
    // name.
    EXPECT_EQ(WithProgram(installed, QStringLiteral("/home/u/my apps/namido3")),
              QByteArray("# made for the package\n"
                         "[Desktop Entry]\n"
                         "Name=ナミド3\n"
                         "Name[en]=Namido 3\n"
                         "Comment[en]=Plays media\n"
                         "Exec=\"/home/u/my apps/namido3\" %F\n"
                         "TryExec=/home/u/my apps/namido3\n"
                         "MimeType=video/mp4;audio/mpeg;\n"
                         "StartupWMClass=namido3\n"
                         "\n"
                         "[Desktop Action Window]\n"
                         "Name=New window\n"
                         "Exec=\"/home/u/my apps/namido3\" --window\n"));
    // A quoted program is one argument, blanks and all.
    EXPECT_EQ(WithProgram("Exec=\"/opt/a b/namido3\" %F\n", QStringLiteral("/x/namido3")),
              QByteArray("Exec=/x/namido3 %F\n"));
}

TEST(DesktopEntry, ExecArgumentsFollowTheQuotingRules) {
    EXPECT_EQ(ExecArgument(QStringLiteral("/opt/namido3")), QStringLiteral("/opt/namido3"));
    EXPECT_EQ(ExecArgument(QStringLiteral("/my apps/namido3")),
              QStringLiteral("\"/my apps/namido3\""));
    // Inside quotes a backslash is escaped once for the quoting and again for
    // the string value: four in the file.
    EXPECT_EQ(ExecArgument(QStringLiteral("/a\\b")), QStringLiteral("\"/a\\\\\\\\b\""));
    // The same for the backslash the quoting puts before '$', '"' and '`'.
    EXPECT_EQ(ExecArgument(QStringLiteral("/a$b\"c`d")),
              QStringLiteral("\"/a\\\\$b\\\\\"c\\\\`d\""));
    // GLib's launcher checks the program's path before it undoes the "%%", so
    // it refuses such an entry; the rule is kept for the launchers that follow it.
    EXPECT_EQ(ExecArgument(QStringLiteral("/100%/namido3")), QStringLiteral("/100%%/namido3"));
}

// Folders a user may keep the program in; each must reach the launcher as the
// very same path.
class ProgramFolder : public ::testing::TestWithParam<const char*> {};

TEST_P(ProgramFolder, TheDesktopsLauncherStartsThisProgramWithTheClickedFile) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString program =
        temp.filePath(QString::fromUtf8(GetParam()) + QStringLiteral("/namido3"));
    const QString record = temp.filePath(QStringLiteral("arguments"));
    ASSERT_TRUE(test::PrivateHome::WriteRecorder(program, record));
    const QString entryPath = temp.filePath(QStringLiteral("applications/namido3.desktop"));
    ASSERT_TRUE(WriteEntry(entryPath, WithProgram(InstalledDesktopEntry(), program)));

    // The validator is optional: where it is not installed, only the launch below judges the
    // entry.
    if (test::Missing(QStringLiteral("desktop-file-validate")).isEmpty()) {
        const test::ToolResult check =
            test::RunTool(QStringLiteral("desktop-file-validate"), {entryPath});
        EXPECT_EQ(check.exitCode, 0) << check.output.toStdString() << check.errors.toStdString();
        // Warnings need not change the exit code, so the output has to be empty as well.
        EXPECT_EQ(check.output, QString()) << "warnings";
    }

    // Blanks, a quote, an ampersand and $1 would be split or replaced if the name passed through a
    // shell unquoted.
    const QString clicked = temp.filePath(QStringLiteral("映画 'final' & $1.avi"));
    QFile(clicked).open(QIODevice::WriteOnly);
    ASSERT_EQ(test::LaunchWithGLib(entryPath, clicked), QString());
    // The launch returns without waiting for the program, so the record is awaited until it holds
    // something.
    ASSERT_TRUE(test::PumpUntil([&] { return QFile(record).size() > 0; }, 20000));
    QFile recorded(record);
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    // The record must be the clicked path and one line end, with nothing added, lost or changed.
    EXPECT_EQ(QString::fromUtf8(recorded.readAll()), clicked + QLatin1Char('\n'));
}

// Each folder but the first has characters that mean something to a shell, to the quoting or to
// the entry's format, or that are not ASCII. A percent sign is left out, because GLib refuses such
// a path, as noted above.
INSTANTIATE_TEST_SUITE_P(DesktopEntry, ProgramFolder,
                         ::testing::Values("bin", "my apps", "動画 プレーヤー", "a'b\"c",
                                           "cost $HOME `x` (1)", "back\\slash",
                                           "semi;colon&amp|pipe", "hash #1 ~ * ?", "tab\there"));

} // namespace
} // namespace namido
