/*
 * Recency is kept by list order alone: a hit or an insert moves its entry to the front, so the
 * back is evicted.
 */
#include "media/preview/PreviewCache.h"

#include <algorithm>

namespace namido::media {

std::optional<QImage> PreviewCache::find(qint64 time) {
    const qint64 bucket = bucketOf(time);
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [bucket](const auto& entry) { return entry.first == bucket; });
    if (found == entries_.end())
        return std::nullopt;
    // Relinks the node without copying the picture.
    entries_.splice(entries_.begin(), entries_, found);
    return entries_.front().second;
}

void PreviewCache::insert(qint64 time, const QImage& picture) {
    const qint64 bucket = bucketOf(time);
    // Keeps buckets unique, so an insert grows the list by at most one and a single pop_back
    // suffices.
    std::erase_if(entries_, [bucket](const auto& entry) { return entry.first == bucket; });
    entries_.emplace_front(bucket, picture);
    if (size() > kCapacity)
        entries_.pop_back();
}

} // namespace namido::media
