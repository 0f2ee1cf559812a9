/*
 * Supplies a fixed list of extensions and turns a list of extensions into MIME type names by
 * asking Qt's MIME database about a made-up file name for each.
 */
#include "platform/PlayableTypes.h"

#include <QMimeDatabase>

#include <set>

namespace namido {

QStringList PlayableExtensions() {
    return {
        ".cda", ".ivf",  ".aif", ".aifc", ".aiff", ".asf",  ".asx", ".avi", ".wav", ".wax", ".wma",
        ".wmv", ".wvx",  ".wmp", ".wmx",  ".m3u",  ".mpeg", ".mpg", ".m1v", ".mp2", ".mp3", ".mpa",
        ".mpe", ".mpv2", ".mid", ".midi", ".rmi",  ".au",   ".snd", ".mp4", ".ogg", ".ogm", ".mkv",
    };
}

QStringList MimeTypesForExtensions(const QStringList& extensions) {
    const QMimeDatabase database;
    // Extensions can share a type; the set drops such repeats and its iteration order sorts the
    // result.
    std::set<QString> names;
    for (const QString& extension : extensions) {
        // Only the globs decide: there is no content to look at.
        for (const QMimeType& type : database.mimeTypesForFileName(QLatin1String("x") + extension))
            names.insert(type.name());
    }
    return QStringList(names.begin(), names.end());
}

} // namespace namido
