// The colour standard declared in front of the scaler: what GStreamer assumes
// for the decoded picture, written out so that the small picture the scaler
// makes is read under the same standard.
#include "media/pipeline/Colorimetry.h"

#include <gst/video/video.h>
#include <gtest/gtest.h>

#include <string>

namespace namido::media {
namespace {

CapsPtr capsOf(const char* text) {
    return CapsPtr(gst_caps_from_string(text));
}

std::string field(GstCaps* caps, const char* name) {
    const char* value = gst_structure_get_string(gst_caps_get_structure(caps, 0), name);
    return value ? value : "";
}

// The caps as the scaler's output would carry them: the same fields at
// another size.
GstVideoInfo infoAtSize(GstCaps* caps, int width, int height) {
    CapsPtr resized(gst_caps_copy(caps));
    gst_caps_set_simple(resized.get(), "width", G_TYPE_INT, width, "height", G_TYPE_INT, height,
                        nullptr);
    GstVideoInfo info;
    EXPECT_TRUE(gst_video_info_from_caps(&info, resized.get()));
    return info;
}

TEST(ColorimetryTest, WhatGStreamerAssumesIsWrittenOut) {
    struct Case {
        const char* caps;
        const char* colorimetry;
        const char* chromaSite;
    };
    const Case cases[] = {
        {"video/x-raw,format=I420,width=1920,height=1080", "bt709", "mpeg2"},
        {"video/x-raw,format=I420,width=1280,height=720,chroma-site=mpeg2", "bt709", "mpeg2"},
        {"video/x-raw,format=I420,width=720,height=576", "bt601", "jpeg"},
    };
    gst_init(nullptr, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caps);
        const CapsPtr declared = withDeclaredColorimetry(capsOf(c.caps).get());
        ASSERT_TRUE(declared);
        EXPECT_EQ(field(declared.get(), "colorimetry"), c.colorimetry);
        EXPECT_EQ(field(declared.get(), "chroma-site"), c.chromaSite);
    }
}

TEST(ColorimetryTest, TheSmallPictureIsReadUnderTheStandardOfTheLargeOne) {
    gst_init(nullptr, nullptr);
    const CapsPtr decoded = capsOf("video/x-raw,format=I420,width=1920,height=1080,framerate=25/1");
    const CapsPtr declared = withDeclaredColorimetry(decoded.get());
    ASSERT_TRUE(declared);
    const GstVideoInfo large = infoAtSize(decoded.get(), 1920, 1080);
    const GstVideoInfo small = infoAtSize(declared.get(), 580, 326);
    EXPECT_TRUE(gst_video_colorimetry_is_equal(&large.colorimetry, &small.colorimetry));
    EXPECT_EQ(large.chroma_site, small.chroma_site);
    // Without the declaration the two sides differ: that is what it mends.
    const GstVideoInfo undeclared = infoAtSize(decoded.get(), 580, 326);
    EXPECT_FALSE(gst_video_colorimetry_is_equal(&large.colorimetry, &undeclared.colorimetry));
}

// A decoder that knows the range but not the standard states "2:0:0:0"; the
// unknown parts are filled in as GStreamer assumes them, the stated ones kept.
TEST(ColorimetryTest, TheUnknownPartsOfAStatedColorimetryAreFilledIn) {
    struct Case {
        const char* caps;
        GstVideoColorRange range;
        GstVideoColorMatrix matrix;
    };
    const Case cases[] = {
        {"video/x-raw,format=I420,width=1280,height=720,colorimetry=2:0:0:0,chroma-site=mpeg2",
         GST_VIDEO_COLOR_RANGE_16_235, GST_VIDEO_COLOR_MATRIX_BT709},
        {"video/x-raw,format=I420,width=720,height=576,colorimetry=1:0:0:0,chroma-site=mpeg2",
         GST_VIDEO_COLOR_RANGE_0_255, GST_VIDEO_COLOR_MATRIX_BT601},
        {"video/x-raw,format=I420,width=1920,height=1080,colorimetry=0:4:0:0,chroma-site=mpeg2",
         GST_VIDEO_COLOR_RANGE_16_235, GST_VIDEO_COLOR_MATRIX_BT601},
    };
    gst_init(nullptr, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caps);
        const CapsPtr declared = withDeclaredColorimetry(capsOf(c.caps).get());
        ASSERT_TRUE(declared);
        GstVideoColorimetry colorimetry;
        ASSERT_TRUE(gst_video_colorimetry_from_string(
            &colorimetry, field(declared.get(), "colorimetry").c_str()));
        EXPECT_EQ(colorimetry.range, c.range);
        EXPECT_EQ(colorimetry.matrix, c.matrix);
        EXPECT_NE(colorimetry.transfer, GST_VIDEO_TRANSFER_UNKNOWN);
        EXPECT_NE(colorimetry.primaries, GST_VIDEO_COLOR_PRIMARIES_UNKNOWN);
    }
}

TEST(ColorimetryTest, CapsThatStateBothOrAreNoRawVideoAreLeftAlone) {
    gst_init(nullptr, nullptr);
    for (const char* text :
         {"video/x-raw,format=I420,width=1920,height=1080,colorimetry=bt709,chroma-site=mpeg2",
          "video/x-h264,width=1920,height=1080", "audio/x-raw,format=S16LE,rate=48000,channels=2",
          "video/x-raw,format=I420,width=[1,1920],height=1080"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(withDeclaredColorimetry(capsOf(text).get()));
    }
}

} // namespace
} // namespace namido::media
