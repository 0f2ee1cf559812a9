/*
 * Adds a file to the desktop's shared XBEL list by editing the parsed document and writing it back
 * whole. The list is loaded first, then the file's bookmark is found or appended, its times, type
 * and use count are updated, and the result is saved. Elements this code does not touch go back
 * out with the rest of the document.
 */
#include "platform/RecentFiles.h"

#include "unicode/NativePaths.h"

#include "platform/PlatformLog.h"
#include "platform/XdgHomes.h"

#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSaveFile>
#include <QUrl>

namespace namido {

namespace {

const QString kApplication = QStringLiteral("namido3");
const QString kMetadataOwner = QStringLiteral("http://freedesktop.org");

const char kEmptyList[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<xbel version=\"1.0\"\n"
                          "      xmlns:bookmark=\"http://www.freedesktop.org/standards/"
                          "desktop-bookmarks\"\n"
                          "      xmlns:mime=\"http://www.freedesktop.org/standards/"
                          "shared-mime-info\"\n"
                          ">\n</xbel>\n";

// The existing child with this tag (and attribute value, when given), or a
// new one appended.
QDomElement Child(QDomElement parent, const QString& tag, const QString& attribute = {},
                  const QString& value = {}) {
    // Without an attribute name the first child with the tag matches, whatever attributes it
    // carries.
    for (QDomElement child = parent.firstChildElement(tag); !child.isNull();
         child = child.nextSiblingElement(tag)) {
        if (attribute.isEmpty() || child.attribute(attribute) == value)
            return child;
    }
    QDomElement child = parent.ownerDocument().createElement(tag);
    if (!attribute.isEmpty())
        child.setAttribute(attribute, value);
    parent.appendChild(child);
    return child;
}

// Returns the bookmark whose address leads to this path, or appends a new one. Addresses are
// decoded to paths before comparing, so two spellings of one file, such as "%41" and "A" in a
// name, find the same entry.
QDomElement BookmarkFor(QDomElement list, const QString& path, const QString& now) {
    for (QDomElement bookmark = list.firstChildElement(QStringLiteral("bookmark"));
         !bookmark.isNull(); bookmark = bookmark.nextSiblingElement(QStringLiteral("bookmark"))) {
        const QUrl url = QUrl::fromEncoded(bookmark.attribute(QStringLiteral("href")).toUtf8());
        if (url.isLocalFile() && PathFromFileUrl(url) == path)
            return bookmark;
    }
    QDomElement bookmark = list.ownerDocument().createElement(QStringLiteral("bookmark"));
    bookmark.setAttribute(QStringLiteral("href"), QString::fromLatin1(FileUrlFromPath(path)));
    // Set only on creation, so a later use keeps the time the entry first appeared.
    bookmark.setAttribute(QStringLiteral("added"), now);
    list.appendChild(bookmark);
    return bookmark;
}

// The element is passed by value, but a QDomElement is a handle to a shared node, so these edits
// reach the caller's document.
void RecordUse(QDomElement bookmark, const QString& path, const QString& now) {
    bookmark.setAttribute(QStringLiteral("modified"), now);
    bookmark.setAttribute(QStringLiteral("visited"), now);
    QDomElement metadata =
        Child(Child(bookmark, QStringLiteral("info")), QStringLiteral("metadata"),
              QStringLiteral("owner"), kMetadataOwner);
    // Matching by extension judges the name alone and does not read the file; an unknown extension
    // gives the database's default type.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    Child(metadata, QStringLiteral("mime:mime-type"))
        .setAttribute(QStringLiteral("type"), type.name());
    QDomElement application =
        Child(Child(metadata, QStringLiteral("bookmark:applications")),
              QStringLiteral("bookmark:application"), QStringLiteral("name"), kApplication);
    // Stored shell-quoted, as the desktop's own library stores it.
    application.setAttribute(QStringLiteral("exec"),
                             QStringLiteral("'") + kApplication + QStringLiteral(" %u'"));
    application.setAttribute(QStringLiteral("modified"), now);
    // A missing count reads as an empty string and converts to 0, so a new entry ends at 1 and an
    // entry at 4 goes to 5.
    const int count = application.attribute(QStringLiteral("count")).toInt();
    application.setAttribute(QStringLiteral("count"), count + 1);
}

// Fills the document and tells whether it may be edited and saved. A missing file starts from the
// empty list, while an existing file that fails to open or parse gives false, so the caller stops
// before overwriting it.
bool Load(const QString& listPath, QDomDocument& document) {
    QFile file(listPath);
    if (!file.exists())
        return document.setContent(QByteArray(kEmptyList));
    QString error;
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file, &error)) {
        qCDebug(lcDesktop) << "recent-files list unreadable, left alone:" << error;
        return false;
    }
    // Well-formed XML with another root element is refused too, since bookmarks would not belong
    // in it.
    return document.documentElement().tagName() == u"xbel";
}

} // namespace

QString RecentFilesListPath() {
    return XdgDataHome() + QStringLiteral("/recently-used.xbel");
}

void AddToRecentFiles(const QString& path) {
    const QString listPath = RecentFilesListPath();
    QDomDocument document;
    if (path.isEmpty() || !Load(listPath, document))
        return;
    // One reading of the clock serves every timestamp of this use, so a new entry's added,
    // modified and visited times are equal.
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    RecordUse(BookmarkFor(document.documentElement(), path, now), path, now);
    // QSaveFile does not create missing folders, so a first use needs this before the open.
    QDir().mkpath(QFileInfo(listPath).absolutePath());
    QSaveFile file(listPath);
    // The new text goes to a temporary file that replaces the list at commit; if an earlier step
    // fails, commit is skipped and the old list stays.
    if (!file.open(QIODevice::WriteOnly) || file.write(document.toByteArray(2)) < 0 ||
        !file.commit())
        qCDebug(lcDesktop) << "recent-files list not written:" << file.errorString();
}

} // namespace namido
