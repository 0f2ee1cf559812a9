// The preview pictures kept for the open file, by the second asked for.
#include "media/preview/PreviewCache.h"

#include <gtest/gtest.h>

namespace namido::media {
namespace {

constexpr qint64 kSecond = PreviewCache::kBucket;

// A picture told apart from the others by its width.
QImage Picture(int id) {
    QImage picture(id + 1, 1, QImage::Format_RGB32);
    picture.fill(Qt::black);
    return picture;
}

int IdOf(const std::optional<QImage>& picture) {
    return picture ? picture->width() - 1 : -1;
}

TEST(PreviewCacheTest, KeepsOnePicturePerSecondAsked) {
    PreviewCache cache;
    cache.insert(3 * kSecond + 100, Picture(1));
    EXPECT_EQ(IdOf(cache.find(3 * kSecond)), 1);
    EXPECT_EQ(IdOf(cache.find(4 * kSecond - 1)), 1);
    EXPECT_EQ(IdOf(cache.find(4 * kSecond)), -1);
    // A later picture of the same second takes the place of the first.
    cache.insert(3 * kSecond + 5, Picture(2));
    EXPECT_EQ(IdOf(cache.find(3 * kSecond)), 2);
    EXPECT_EQ(cache.size(), 1);
}

TEST(PreviewCacheTest, TheLeastRecentlyUsedGoesFirst) {
    PreviewCache cache;
    for (int i = 0; i < PreviewCache::kCapacity; ++i)
        cache.insert(i * kSecond, Picture(i));
    // Looked at again, the first one is kept; the second is the oldest now.
    EXPECT_EQ(IdOf(cache.find(0)), 0);
    cache.insert(1000 * kSecond, Picture(1000));
    EXPECT_EQ(cache.size(), PreviewCache::kCapacity);
    EXPECT_EQ(IdOf(cache.find(0)), 0);
    EXPECT_EQ(IdOf(cache.find(kSecond)), -1);
    EXPECT_EQ(IdOf(cache.find(2 * kSecond)), 2);
    EXPECT_EQ(IdOf(cache.find(1000 * kSecond)), 1000);
    cache.clear();
    EXPECT_EQ(IdOf(cache.find(0)), -1);
}

} // namespace
} // namespace namido::media
