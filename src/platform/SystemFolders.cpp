#include "platform/SystemFolders.h"

#include "unicode/NativePaths.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <unistd.h>

namespace namido {

namespace {

bool IsAtOrUnder(const QString& folder, const QString& top) {
    return folder == top || folder.startsWith(top + QLatin1Char('/'));
}

// Whether the list file names the folder as a whole line, searched for as
// "\n" + path + "\n" in the file read as if it began and ended with a line
// end. The lists of a system hold some ten megabytes: they are read through a
// window of fixed size (a line cut between two reads is kept whole by carrying
// the window's tail over), since the memory a whole list took would stay with
// the process's heap; glibc's memmem goes through a window many times faster
// than a search in QByteArray.
class ListSearch {
public:
    explicit ListSearch(std::string_view path) : m_needle('\n' + std::string(path) + '\n') {
        m_window.resize(kChunk + m_needle.size());
    }

    bool names(const QByteArray& listPath) {
        const int fd = ::open(listPath.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        char* const window = m_window.data();
        size_t filled = 0;
        window[filled++] = '\n';
        bool found = false;
        for (;;) {
            const ssize_t got = ::read(fd, window + filled, kChunk);
            if (got < 0)
                break;
            filled += size_t(got);
            if (got == 0)
                window[filled++] = '\n';
            if (::memmem(window, filled, m_needle.data(), m_needle.size())) {
                found = true;
                break;
            }
            if (got == 0)
                break;
            const size_t kept = std::min(filled, m_needle.size() - 1);
            std::memmove(window, window + filled - kept, kept);
            filled = kept;
        }
        ::close(fd);
        return found;
    }

private:
    static constexpr size_t kChunk = 64 * 1024;
    std::string m_needle;
    std::string m_window;
};

} // namespace

bool IsPackageFolder(const QString& folder, const QString& packageLists) {
    const QFileInfo info(folder);
    if (!info.isDir() || info.ownerId() != 0)
        return false;
    const QByteArray path = NativeFromPath(folder);
    const QByteArray lists = NativeFromPath(packageLists);
    DIR* listing = ::opendir(lists.constData());
    if (!listing)
        return false;
    ListSearch search(std::string_view(path.constData(), size_t(path.size())));
    bool named = false;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name(entry->d_name);
        if (name.size() > 5 && name.ends_with(".list") &&
            search.names(lists + '/' + entry->d_name)) {
            named = true;
            break;
        }
    }
    ::closedir(listing);
    return named;
}

bool IsSystemFolder(const QString& folder, const QString& packageLists) {
    return folder == QLatin1String("/") || IsAtOrUnder(folder, QStringLiteral("/usr")) ||
           IsAtOrUnder(folder, QStringLiteral("/opt")) || IsPackageFolder(folder, packageLists);
}

} // namespace namido
