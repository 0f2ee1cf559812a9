/*
 * Checks the recently-used list that AddToRecentFiles writes by reading it back with GLib's own
 * parser. The fixture points XDG_DATA_HOME into a temporary folder, so the user's real list is not
 * touched. The tests cover a new list, one shared with another program, one that cannot be parsed
 * and a folder that cannot be made.
 */
#include "PeerSupport.h"

#include "platform/RecentFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <glib.h>

#include <string>

namespace namido {
namespace {

// The desktop's own reader of the list (GLib's GBookmarkFile, what GTK's
// recent-files support uses) judges what this program writes.
class DesktopBookmarks {
public:
    explicit DesktopBookmarks(const QString& path) : m_file(g_bookmark_file_new()) {
        GError* error = nullptr;
        m_loaded = g_bookmark_file_load_from_file(m_file, QFile::encodeName(path), &error);
        // GLib hands over ownership of the error, so its text is copied before it is freed.
        if (error) {
            m_error = error->message;
            g_error_free(error);
        }
    }
    ~DesktopBookmarks() { g_bookmark_file_free(m_file); }
    DesktopBookmarks(const DesktopBookmarks&) = delete;
    DesktopBookmarks& operator=(const DesktopBookmarks&) = delete;

    bool loaded() const { return m_loaded; }
    const std::string& error() const { return m_error; }
    int size() const { return g_bookmark_file_get_size(m_file); }
    bool has(const QByteArray& uri) const { return g_bookmark_file_has_item(m_file, uri); }
    std::string mimeType(const QByteArray& uri) const {
        return take(g_bookmark_file_get_mime_type(m_file, uri, nullptr));
    }
    // How often the application used the file; 0 when never.
    unsigned count(const QByteArray& uri, const char* application) const {
        gchar* exec = nullptr;
        unsigned count = 0;
        GDateTime* stamp = nullptr;
        // When the entry or the application is missing, GLib returns false and there is nothing to
        // free. On success the command string is the caller's to free, but the time stamp still
        // belongs to the bookmark file.
        if (!g_bookmark_file_get_application_info(m_file, uri, application, &exec, &count, &stamp,
                                                  nullptr))
            return 0;
        g_free(exec);
        return count;
    }
    std::string exec(const QByteArray& uri, const char* application) const {
        // Stays null when the lookup fails, which take() turns into an empty string.
        gchar* exec = nullptr;
        g_bookmark_file_get_application_info(m_file, uri, application, &exec, nullptr, nullptr,
                                             nullptr);
        return take(exec);
    }
    // Gives tests the handle itself, to fill a list the way another program would.
    GBookmarkFile* raw() { return m_file; }

private:
    // Takes over a string GLib allocated: copies it, frees it, and accepts null.
    static std::string take(gchar* text) {
        std::string copy = text ? text : "";
        g_free(text);
        return copy;
    }

    GBookmarkFile* m_file;
    bool m_loaded = false;
    std::string m_error;
};

QByteArray UriOf(const QString& path) {
    return QUrl::fromLocalFile(path).toEncoded();
}

class RecentFilesTest : public ::testing::Test {
protected:
    QString listPath() const { return RecentFilesListPath(); }

    // Must stand before m_env, whose value is built from this path. Destruction runs the other way
    // round, so the variable is restored before the folder is removed.
    QTemporaryDir m_data;
    // The "share" folder is only named here, not made, so a test starts with neither the list nor
    // its folder.
    test::ScopedEnv m_env{"XDG_DATA_HOME", (m_data.path() + QStringLiteral("/share")).toUtf8()};
};

TEST_F(RecentFilesTest, ListLivesInTheUsersDataFolder) {
    EXPECT_EQ(listPath(), m_data.path() + QStringLiteral("/share/recently-used.xbel"));
    // Hides the fixture's value until the end of this test, which brings out the default below the
    // home folder.
    test::ScopedEnv unset("XDG_DATA_HOME", test::kUnset);
    EXPECT_TRUE(listPath().endsWith(QStringLiteral("/.local/share/recently-used.xbel")));
}

TEST_F(RecentFilesTest, FirstFileMakesAListTheDesktopReads) {
    // The space, the '#' and the non-ASCII letters all need encoding; a bare '#' would cut the
    // address off as a fragment.
    const QString movie = QStringLiteral("/media/映画 #1.mp4");

    AddToRecentFiles(movie);

    const DesktopBookmarks list(listPath());
    ASSERT_TRUE(list.loaded()) << list.error();
    EXPECT_EQ(list.size(), 1);
    ASSERT_TRUE(list.has(UriOf(movie)));
    EXPECT_EQ(list.mimeType(UriOf(movie)), "video/mp4");
    EXPECT_EQ(list.count(UriOf(movie), "namido3"), 1u);
    // The desktop expands %u to the entry's address when it reads the command.
    EXPECT_EQ(list.exec(UriOf(movie), "namido3"), "namido3 " + UriOf(movie).toStdString());
}

TEST_F(RecentFilesTest, SameFileAgainUpdatesItsEntryAndKeepsOthers) {
    // A list another program made through the desktop's library.
    const QString other = QStringLiteral("/home/u/notes.txt");
    const QString movie = QStringLiteral("/home/u/clip.mkv");
    {
        // Loading a path that does not exist fails, but leaves an empty bookmark file that can be
        // filled.
        DesktopBookmarks list(QStringLiteral("/nonexistent"));
        g_bookmark_file_add_application(list.raw(), UriOf(other), "editor", "editor %u");
        g_bookmark_file_add_application(list.raw(), UriOf(movie), "editor", "editor %u");
        g_bookmark_file_set_mime_type(list.raw(), UriOf(other), "text/plain");
        // GLib writes the file but does not make the folders above it.
        QDir().mkpath(m_data.path() + QStringLiteral("/share"));
        ASSERT_TRUE(g_bookmark_file_to_file(list.raw(), QFile::encodeName(listPath()), nullptr));
    }

    // Two calls on an entry that "editor" already has: namido3 must go from absent to 2, while the
    // editor's count stays 1.
    AddToRecentFiles(movie);
    AddToRecentFiles(movie);

    const DesktopBookmarks list(listPath());
    ASSERT_TRUE(list.loaded()) << list.error();
    // Still the two original entries: the movie's was updated, not added a second time.
    EXPECT_EQ(list.size(), 2);
    EXPECT_EQ(list.count(UriOf(movie), "namido3"), 2u);
    EXPECT_EQ(list.count(UriOf(movie), "editor"), 1u);
    EXPECT_EQ(list.count(UriOf(other), "editor"), 1u);
    EXPECT_EQ(list.mimeType(UriOf(other)), "text/plain");
}

TEST_F(RecentFilesTest, ListThatIsNoXbelIsLeftAlone) {
    QDir().mkpath(m_data.path() + QStringLiteral("/share"));
    // Broken markup on purpose: a list that cannot be parsed may hold somebody's data, so it must
    // come back byte for byte.
    const QByteArray foreign = "<not-xbel><<< half written";
    QFile file(listPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(foreign);
    file.close();

    AddToRecentFiles(QStringLiteral("/a.mp4"));

    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), foreign);
}

TEST_F(RecentFilesTest, UnwritableDataFolderIsSilent) {
    // The data folder is really a file: nothing can be made below it.
    QFile blocker(m_data.path() + QStringLiteral("/share"));
    // Opening for writing creates the file, which then occupies the name the data folder would
    // need.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    AddToRecentFiles(QStringLiteral("/a.mp4"));

    EXPECT_FALSE(QFile::exists(listPath()));
}

} // namespace
} // namespace namido
