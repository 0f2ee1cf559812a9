#include "platform/SystemFolders.h"

#include "unicode/NativePaths.h"

#include <QFileInfo>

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

// A list holds one path a line; the folder must be a whole line of it. The
// lists of a system hold some ten megabytes: glibc's memmem goes through them
// many times faster than a search in QByteArray.
bool ListNames(std::string_view list, std::string_view path) {
    for (const char* at = list.data();
         const void* found =
             ::memmem(at, list.data() + list.size() - at, path.data(), path.size());) {
        const char* start = static_cast<const char*>(found);
        const char* end = start + path.size();
        const bool lineStart = start == list.data() || start[-1] == '\n';
        const bool lineEnd = end == list.data() + list.size() || *end == '\n';
        if (lineStart && lineEnd)
            return true;
        at = start + 1;
    }
    return false;
}

// Reads a whole file into `buffer`, which is reused from list to list.
bool ReadInto(const QByteArray& path, std::string& buffer) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    buffer.clear();
    char chunk[64 * 1024];
    ssize_t got;
    while ((got = ::read(fd, chunk, sizeof chunk)) > 0)
        buffer.append(chunk, size_t(got));
    ::close(fd);
    return got == 0;
}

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
    std::string buffer;
    bool named = false;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name(entry->d_name);
        if (name.size() <= 5 || !name.ends_with(".list"))
            continue;
        if (ReadInto(lists + '/' + entry->d_name, buffer) &&
            ListNames(buffer, std::string_view(path.constData(), size_t(path.size())))) {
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
