// The MIME types that the desktop entry and the media keys service announce.

#include "platform/PlayableTypes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namido::MimeTypesForExtensions;
using namido::PlayableExtensions;

TEST(PlayableTypes, EachExtensionGetsTheTypeSharedMimeInfoKnowsItBy) {
    const struct {
        const char* extension;
        const char* type;
    } cases[] = {
        {".mp4", "video/mp4"},       {".mkv", "video/x-matroska"},
        {".avi", "video/x-msvideo"}, {".mpg", "video/mpeg"},
        {".wmv", "video/x-ms-wmv"},  {".mp3", "audio/mpeg"},
        {".wav", "audio/x-wav"},     {".ogg", "audio/ogg"},
        {".mid", "audio/midi"},      {".asf", "application/vnd.ms-asf"},
    };
    for (const auto& c : cases) {
        // The check is for membership, so an extension may bring further types without failing its
        // row.
        const QStringList types = MimeTypesForExtensions({c.extension});
        EXPECT_TRUE(types.contains(c.type)) << c.extension << ": " << types.join(' ').toStdString();
    }
}

TEST(PlayableTypes, TheListIsSortedWithoutRepeatsAndUnknownExtensionsAddNothing) {
    // An unknown extension must give an empty list, not a fallback type.
    EXPECT_TRUE(MimeTypesForExtensions({".no-such-extension-here"}).isEmpty());
    const QStringList all = MimeTypesForExtensions(PlayableExtensions());
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
    // removeDuplicates keeps the first of each value in place, so the copy equals the original
    // only when nothing was repeated.
    QStringList unique = all;
    unique.removeDuplicates();
    EXPECT_EQ(unique, all);
    // The same extension in two spellings must yield one entry, which covers both the case folding
    // and the merging of equal types.
    EXPECT_EQ(MimeTypesForExtensions({".mp4", ".MP4"}), QStringList{"video/mp4"});
}

// What the desktop entry and the media keys service announce: the common
// kinds of today, and no playlist, which the program cannot play, nor the
// text type Qt Linguist's ".ts" files share an extension with.
TEST(PlayableTypes, TheCommonKindsAreAnnouncedAndNoPlaylist) {
    const QStringList all = MimeTypesForExtensions(PlayableExtensions());
    for (const char* type :
         {"video/webm", "audio/flac", "audio/x-opus+ogg", "video/ogg", "audio/x-matroska",
          "video/quicktime", "audio/mp4", "video/3gpp", "audio/aac", "video/mp2t", "video/x-flv",
          "video/mpeg", "audio/midi", "audio/x-aifc"})
        EXPECT_TRUE(all.contains(type)) << type;
    for (const char* type : {"audio/x-mpegurl", "application/vnd.apple.mpegurl", "audio/x-ms-asx",
                             "text/vnd.trolltech.linguist"})
        EXPECT_FALSE(all.contains(type)) << type;
}

} // namespace
