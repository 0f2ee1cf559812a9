#pragma once

// The preview pictures of the open file already decoded, by the second of the
// time they were asked for: the pointer going back over a stretch of the seek
// bar finds them again without another decode. A few dozen small pictures,
// the least recently used one going first.

#include <QImage>

#include <list>
#include <optional>
#include <utility>

namespace namido::media {

class PreviewCache {
public:
    // Times in 100-ns units; one picture per bucket of this width.
    static constexpr qint64 kBucket = 10'000'000;
    static constexpr int kCapacity = 48;

    // The picture kept for the bucket of `time`, which becomes the most recently used.
    std::optional<QImage> find(qint64 time);
    // Keeps a picture for the bucket of `time`, in place of the one it had.
    void insert(qint64 time, const QImage& picture);
    void clear() { entries_.clear(); }
    int size() const { return static_cast<int>(entries_.size()); }

private:
    static qint64 bucketOf(qint64 time) { return time / kBucket; }

    // Most recently used first.
    std::list<std::pair<qint64, QImage>> entries_;
};

} // namespace namido::media
