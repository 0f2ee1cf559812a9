#include "platform/PlayableTypes.h"

#include <QMimeDatabase>

#include <set>

namespace namido {

// Files are told apart by what they hold, not by their names: an extension is
// offered when the files that carry it are media the engine plays. Playlists
// (.m3u, and .asx, .wax, .wvx, .wmx) are not offered: the queue opens one
// file per tick, each replacing the last, so a list's entries could never
// play in turn. Nor is .cda, a stub that stands for a CD track on Windows and
// holds no sound.
QStringList PlayableExtensions() {
    // The program's long-standing ones, in their order.
    const QStringList longStanding = {
        ".ivf", ".aif",  ".aifc", ".aiff", ".asf", ".avi", ".wav", ".wma", ".wmv",
        ".wmp", ".mpeg", ".mpg",  ".m1v",  ".mp2", ".mp3", ".mpa", ".mpe", ".mpv2",
        ".mid", ".midi", ".rmi",  ".au",   ".snd", ".mp4", ".ogg", ".ogm", ".mkv",
    };
    // Kinds as common today.
    const QStringList commonToday = {
        ".webm", ".mka", ".ogv", ".opus", ".flac", ".mov", ".m4v", ".m4a",
        ".3gp",  ".aac", ".ts",  ".m2ts", ".mts",  ".vob", ".m2v", ".flv",
    };
    return longStanding + commonToday;
}

QStringList MimeTypesForExtensions(const QStringList& extensions) {
    const QMimeDatabase database;
    std::set<QString> names;
    for (const QString& extension : extensions) {
        // Only the globs decide: there is no content to look at.
        for (const QMimeType& type :
             database.mimeTypesForFileName(QLatin1String("x") + extension)) {
            // No medium is a text file: ".ts" is also Qt Linguist's.
            if (!type.name().startsWith(QLatin1String("text/")))
                names.insert(type.name());
        }
    }
    return QStringList(names.begin(), names.end());
}

} // namespace namido
