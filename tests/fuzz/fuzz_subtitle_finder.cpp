// The subtitle file beside a medium, found in a real folder of files whose
// names are any bytes: the one found is in that folder, has a subtitle
// extension and is not the medium itself.
// Input: names separated by NUL bytes; the first is the medium's.

#include "FuzzInput.h"

#include "media/subtitles/SubtitleFiles.h"
#include "unicode/NativePaths.h"

#include <QList>

#include <cstdlib>
#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>

using namespace namido;

namespace {

constexpr int kMostNames = 32;

// One folder for the whole run, emptied after each input.
const QByteArray& folder() {
    static const QByteArray made = [] {
        char name[] = "/tmp/fuzz-subtitle-finder-XXXXXX";
        return QByteArray(::mkdtemp(name));
    }();
    return made;
}

int removeEntry(const char* path, const struct stat*, int, struct FTW* at) {
    return at->level > 0 ? ::remove(path) : 0;
}

void emptyFolder() {
    ::nftw(folder().constData(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QList<QByteArray> names = fuzz::Bytes(data, size).split('\0');
    if (names.size() > kMostNames)
        names.resize(kMostNames);
    for (const QByteArray& name : names) {
        if (name.isEmpty() || name.contains('/') || name == "." || name == ".." ||
            name.size() > 200)
            return 0;
    }
    for (const QByteArray& name : names) {
        const QByteArray path = folder() + '/' + name;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0)
            ::close(fd);
    }
    const QString medium = PathFromNative(folder() + '/' + names.first());
    const QString found = media::findSubtitleFile(medium);
    if (!found.isEmpty()) {
        const QByteArray native = NativeFromPath(found);
        fuzz::Require(native.startsWith(folder() + '/'), "found in the medium's folder");
        fuzz::Require(native != folder() + '/' + names.first(), "not the medium itself");
        fuzz::Require(media::isSubtitleFile(found), "a subtitle file's extension");
        fuzz::Require(::access(native.constData(), R_OK) == 0, "a file that is there");
    }
    emptyFolder();
    return 0;
}
