/*
 * Calls ShowInFileManager on a private session bus and checks which of two routes the request
 * takes. With a file manager on the bus, the file's URI must reach it and nothing else may happen;
 * with none, or with no bus at all, the containing folder must open in its default application.
 * That application is a script which writes its arguments to a record file, so a test waits for
 * the record and compares its text. A test that needs the first route has to call offerOn before
 * it asks.
 */
#include "DesktopToolsSupport.h"
#include "PeerSupport.h"
#include "PrivateBus.h"

#include "fixtures.h"
#include "platform/FileManager.h"
#include "unicode/NativePaths.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QUrl>
#include <gtest/gtest.h>

namespace namido {
namespace {

// A session bus of the test's own; the file manager, once offered, answers on
// a second connection. The folder the fallback opens is handed to a default
// application for folders in the test's private home.
class FileManagerTest : public ::testing::Test {
protected:
    // Without a bus address the tests are skipped with the bus's own reason, before any file is
    // made.
    void SetUp() override {
        if (bus.address().isEmpty())
            GTEST_SKIP() << bus.whyNot().toStdString();
        // The names hold spaces, a number sign, a percent sign and Japanese letters. In a URI a
        // raw # would start the fragment and a raw % an escape, so a path pasted in unescaped
        // would not come back whole.
        folder = home.path(QStringLiteral("動画 フォルダ #1"));
        file = folder + QStringLiteral("/クリップ 100%.avi");
        ASSERT_TRUE(QDir().mkpath(folder));
        // Leaves an empty file behind; only its name matters here.
        QFile(file).open(QIODevice::WriteOnly);
        installFolderHandler();
    }

    // Registers the recorder in two steps: an entry that declares inode/directory, and a list that
    // makes this entry the default for it.
    void installFolderHandler() {
        const QString handler = home.path(QStringLiteral("folder-handler"));
        ASSERT_TRUE(test::PrivateHome::WriteRecorder(handler, opened()));
        QFile entry(home.dataHome() + QStringLiteral("/applications/folders.desktop"));
        ASSERT_TRUE(QDir().mkpath(home.dataHome() + QStringLiteral("/applications")));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Folders\nExec=" +
                    QFile::encodeName(handler) + " %f\nMimeType=inode/directory;\n");
        QFile list(home.configHome() + QStringLiteral("/mimeapps.list"));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write("[Default Applications]\ninode/directory=folders.desktop\n");
    }

    QString opened() const { return home.path(QStringLiteral("opened")); }
    // Empty as long as the record does not exist, which lets the tests poll it while the
    // application is still starting.
    QString openedText() const {
        QFile record(opened());
        return record.open(QIODevice::ReadOnly) ? QString::fromUtf8(record.readAll()) : QString();
    }

    test::PrivateHome home;
    test::PrivateBus bus;
    QString folder;
    QString file;
    test::FakeFileManager fileManager;
};

TEST_F(FileManagerTest, TheFileManagerIsAskedToShowTheFileByItsUri) {
    ASSERT_TRUE(fileManager.offerOn(bus));

    ShowInFileManager(file, bus.connection(QStringLiteral("client")));

    ASSERT_TRUE(test::PumpUntil([&] { return !fileManager.shown.isEmpty(); }, 20000));
    // Comparing whole lists also proves that the request came once. In the encoded form the # of
    // the folder is %23 and the % of the file is %25.
    EXPECT_EQ(fileManager.shown,
              QStringList{QString::fromLatin1(QUrl::fromLocalFile(file).toEncoded())});
    EXPECT_TRUE(fileManager.shown.first().startsWith(QLatin1String("file:///")));
    EXPECT_EQ(QUrl(fileManager.shown.first()).toLocalFile(), file);
    // The folder is not opened a second time.
    test::PumpUntil([&] { return QFile::exists(opened()); }, 1000);
    EXPECT_FALSE(QFile::exists(opened()));
}

TEST_F(FileManagerTest, WithoutAFileManagerTheFolderOpensInItsDefaultApplication) {
    if (!test::Missing(QStringLiteral("xdg-open")).isEmpty())
        GTEST_SKIP() << test::Missing(QStringLiteral("xdg-open")).toStdString();

    ShowInFileManager(file, bus.connection(QStringLiteral("client")));

    ASSERT_TRUE(test::PumpUntil([&] { return !openedText().isEmpty(); }, 20000));
    // The recorder writes one line for each argument, so this means a single argument, the folder
    // and not the file, passed once.
    EXPECT_EQ(openedText(), folder + QLatin1Char('\n'));
}

// File names are bytes: a Latin-1 folder reaches the folder's application
// as those bytes, through the URL that xdg-open is given.
TEST_F(FileManagerTest, AFolderNamedInLatin1OpensAsItsBytes) {
    if (!test::Missing(QStringLiteral("xdg-open")).isEmpty())
        GTEST_SKIP() << test::Missing(QStringLiteral("xdg-open")).toStdString();
    // The byte E9 is an accented e in Latin-1 but is not valid UTF-8 by itself, so these names
    // cannot go through an ordinary decoded path unchanged.
    const QByteArray nativeFolder = NativeFromPath(folder) + "/Vid\xE9os";
    const QByteArray nativeFile = nativeFolder + "/\xE9t\xE9.avi";
    const test::NativeCopy copy(QStringLiteral("clip.avi"), nativeFile);
    ASSERT_TRUE(copy.isValid());

    ShowInFileManager(PathFromNative(nativeFile), bus.connection(QStringLiteral("client")));

    QFile record(opened());
    // The file is not open yet, so size() asks the file system each time, and gives 0 while the
    // record is missing. The bytes are compared raw, because openedText() would decode them as
    // UTF-8 and lose the E9.
    ASSERT_TRUE(test::PumpUntil([&] { return record.size() > 0; }, 20000));
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    EXPECT_EQ(record.readAll(), nativeFolder + '\n');
}

TEST_F(FileManagerTest, WithoutASessionBusTheFolderOpensInItsDefaultApplication) {
    if (!test::Missing(QStringLiteral("xdg-open")).isEmpty())
        GTEST_SKIP() << test::Missing(QStringLiteral("xdg-open")).toStdString();
    // No socket exists at this address, so the connection object is there but not connected. It is
    // registered under its name until the disconnect at the end of the test.
    const QDBusConnection none = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/namido-bus"), QStringLiteral("namido-no-bus"));
    ASSERT_FALSE(none.isConnected());

    ShowInFileManager(file, none);

    ASSERT_TRUE(test::PumpUntil([&] { return !openedText().isEmpty(); }, 20000));
    EXPECT_EQ(openedText(), folder + QLatin1Char('\n'));
    QDBusConnection::disconnectFromBus(QStringLiteral("namido-no-bus"));
}

} // namespace
} // namespace namido
