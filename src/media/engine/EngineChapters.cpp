// Chapters of a file, from its table of contents (GstToc): Matroska's
// chapters, and those of any other demuxer that gives a table. The sinks
// post the table as it reaches them (each sink once, the same table).
//
// A table holds editions, each with its chapters, or chapters right away;
// chapters may hold chapters of their own. The chapters of the first
// edition (or the table's own) are the file's; those inside them are not
// steps of their own.
#include "media/engine/EnginePrivate.h"

#include <algorithm>

namespace namido::media {

namespace {

// The first edition's chapters, or the table's own.
GList* chapterEntriesOf(GstToc* toc) {
    GList* entries = gst_toc_get_entries(toc);
    for (GList* item = entries; item; item = item->next) {
        auto* entry = static_cast<GstTocEntry*>(item->data);
        if (gst_toc_entry_get_entry_type(entry) == GST_TOC_ENTRY_TYPE_EDITION)
            return gst_toc_entry_get_sub_entries(entry);
    }
    return entries;
}

QString titleOf(GstTocEntry* entry) {
    const GstTagList* tags = gst_toc_entry_get_tags(entry);
    gchar* title = nullptr;
    if (!tags || !gst_tag_list_get_string(tags, GST_TAG_TITLE, &title))
        return QString();
    const GCharPtr owned(title);
    return QString::fromUtf8(owned.get()).trimmed();
}

QList<Chapter> chaptersOf(GstToc* toc) {
    QList<Chapter> chapters;
    for (GList* item = chapterEntriesOf(toc); item; item = item->next) {
        auto* entry = static_cast<GstTocEntry*>(item->data);
        gint64 start = -1;
        if (gst_toc_entry_get_entry_type(entry) != GST_TOC_ENTRY_TYPE_CHAPTER ||
            !gst_toc_entry_get_start_stop_times(entry, &start, nullptr) || start < 0)
            continue;
        chapters.append({titleOf(entry), start / kNanosecondsPerUnit});
    }
    std::stable_sort(chapters.begin(), chapters.end(),
                     [](const Chapter& a, const Chapter& b) { return a.start < b.start; });
    // Two chapters at one time are one step.
    chapters.erase(
        std::unique(chapters.begin(), chapters.end(),
                    [](const Chapter& a, const Chapter& b) { return a.start == b.start; }),
        chapters.end());
    return chapters;
}

} // namespace

void MediaEngine::Private::onToc(GstMessage* message) {
    if (mode == GraphMode::Dvd)
        return; // the navigator's chapters are its own
    GstToc* raw = nullptr;
    gst_message_parse_toc(message, &raw, nullptr);
    QList<Chapter> read = chaptersOf(raw);
    gst_toc_unref(raw);
    if (read == chapters)
        return;
    chapters = std::move(read);
    emit q->chaptersChanged();
}

QList<Chapter> MediaEngine::chapters() const {
    return d->chapters;
}

} // namespace namido::media
