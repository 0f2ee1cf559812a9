// The depth reducer: pictures of more than 8 bits made 8-bit and small in
// one pass in front of the scaler. Its pictures are compared with GStreamer's
// own conversion of the same frame (scaler and converter at 16 bits), under
// several colour standards and both ranges; the reduced size follows the
// elements behind the scaler, and 8-bit pictures pass through untouched.
#include "media/pipeline/DepthReducer.h"
#include "media/gst/GstPtr.h"

#include <gst/app/gstappsink.h>
#include <gst/video/video.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace namido::media {
namespace {

constexpr auto kBound = 10 * GST_SECOND;

struct Picture {
    int width = 0;
    int height = 0;
    std::string format; // of the caps leaving the reducer, when there is one
    std::vector<guint8> bgrx;
    bool passedThrough = false;

    int channel(int x, int y, int c) const { return bgrx[(size_t(y) * width + x) * 4 + c]; }
};

GstElement* add(GstElement* pipeline, const char* factory, const char* name = nullptr) {
    GstElement* element = gst_element_factory_make(factory, name);
    EXPECT_NE(element, nullptr) << factory;
    gst_bin_add(GST_BIN(pipeline), element);
    return element;
}

GstElement* capsFilter(GstElement* pipeline, const std::string& caps) {
    GstElement* filter = add(pipeline, "capsfilter");
    const CapsPtr parsed(gst_caps_from_string(caps.c_str()));
    g_object_set(filter, "caps", parsed.get(), nullptr);
    return filter;
}

std::string sourceCaps(const char* format, const char* colorimetry, int width, int height) {
    return std::string("video/x-raw,format=") + format + ",width=" + std::to_string(width) +
           ",height=" + std::to_string(height) + ",colorimetry=" + colorimetry +
           ",framerate=25/1,pixel-aspect-ratio=1/1";
}

std::string areaCaps(int width, int height) {
    return "video/x-raw,width=[1," + std::to_string(width) + "],height=[1," +
           std::to_string(height) + "],pixel-aspect-ratio=1/1";
}

// The frames of a pipeline ending in "out" (an appsink of BGRx).
class Frames {
public:
    Frames(GstElement* pipeline, GstElement* sink) : pipeline_(pipeline), sink_(sink) {
        EXPECT_NE(gst_element_set_state(pipeline_, GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
    }
    ~Frames() {
        gst_element_set_state(pipeline_, GST_STATE_NULL);
        gst_object_unref(pipeline_);
    }
    Picture next() {
        Picture picture;
        GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink_), kBound);
        if (!sample)
            return picture;
        GstVideoInfo info;
        GstVideoFrame frame;
        if (gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) &&
            gst_video_frame_map(&frame, &info, gst_sample_get_buffer(sample), GST_MAP_READ)) {
            picture.width = GST_VIDEO_INFO_WIDTH(&info);
            picture.height = GST_VIDEO_INFO_HEIGHT(&info);
            for (int y = 0; y < picture.height; ++y) {
                const auto* row =
                    static_cast<const guint8*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)) +
                    y * GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
                picture.bgrx.insert(picture.bgrx.end(), row, row + picture.width * 4);
            }
            gst_video_frame_unmap(&frame);
        }
        gst_sample_unref(sample);
        return picture;
    }
    GstElement* pipeline() const { return pipeline_; }

private:
    GstElement* pipeline_;
    GstElement* sink_;
};

struct Path {
    GstElement* pipeline = nullptr;
    GstElement* sink = nullptr;
    GstElement* reducer = nullptr; // none in GStreamer's own path
    GstElement* area = nullptr;    // the capsfilter standing for the video area
};

// videotestsrc's colour bars in the given format, made small, 8-bit in
// `eightBit` and then BGRx: with the reducer in front of the scaler (as the
// video path has it), or by GStreamer's scaler and converter alone (the
// reference). Both end in the same conversion of the 8-bit picture to BGRx.
Path barsPath(const char* format, const char* colorimetry, bool withReducer, int areaWidth,
              int areaHeight, const char* eightBit, int frames = 1) {
    Path path;
    path.pipeline = gst_pipeline_new(nullptr);
    GstElement* source = add(path.pipeline, "videotestsrc");
    g_object_set(source, "num-buffers", frames, nullptr);
    gst_util_set_object_arg(G_OBJECT(source), "pattern", "smpte");
    std::vector<GstElement*> chain{
        source, capsFilter(path.pipeline, sourceCaps(format, colorimetry, 1920, 1080))};
    GstElement* scale = add(path.pipeline, "videoscale");
    if (withReducer) {
        path.reducer = newDepthReducer(scale);
        gst_bin_add(GST_BIN(path.pipeline), path.reducer);
        chain.push_back(path.reducer);
    }
    chain.push_back(scale);
    path.area = capsFilter(path.pipeline, areaCaps(areaWidth, areaHeight));
    chain.push_back(path.area);
    chain.push_back(add(path.pipeline, "videoconvert"));
    chain.push_back(capsFilter(path.pipeline, std::string("video/x-raw,format=") + eightBit));
    chain.push_back(add(path.pipeline, "videoconvert"));
    chain.push_back(capsFilter(path.pipeline, "video/x-raw,format=BGRx"));
    path.sink = add(path.pipeline, "appsink");
    g_object_set(path.sink, "sync", FALSE, nullptr);
    chain.push_back(path.sink);
    for (size_t i = 0; i + 1 < chain.size(); ++i)
        EXPECT_TRUE(gst_element_link(chain[i], chain[i + 1]));
    return path;
}

std::string reducedFormat(GstElement* reducer) {
    const PadPtr src(gst_element_get_static_pad(reducer, "src"));
    const CapsPtr caps(gst_pad_get_current_caps(src.get()));
    if (!caps)
        return "";
    const char* format = gst_structure_get_string(gst_caps_get_structure(caps.get(), 0), "format");
    return format ? format : "";
}

Picture firstPicture(const char* format, const char* colorimetry, bool withReducer,
                     const char* eightBit) {
    Path path = barsPath(format, colorimetry, withReducer, 580, 391, eightBit);
    Frames frames(path.pipeline, path.sink);
    Picture picture = frames.next();
    if (path.reducer) {
        picture.format = reducedFormat(path.reducer);
        picture.passedThrough = gst_base_transform_is_passthrough(GST_BASE_TRANSFORM(path.reducer));
    }
    return picture;
}

// Where videotestsrc's bars show noise (the last two sevenths of the bottom
// quarter), different in each pipeline.
bool isNoise(const Picture& p, int x, int y) {
    return y >= p.height * 3 / 4 - 3 && x >= p.width * 5 / 7 - 3;
}

struct Difference {
    int largest = 0; // of one channel of one pixel
    double mean = 0; // over every channel of every pixel compared
};

// The differences between two pictures, away from the edges of the bars
// (where two scalers may place a transition half a pixel apart).
Difference differenceOf(const Picture& a, const Picture& b) {
    Difference difference;
    long long sum = 0;
    long long count = 0;
    for (int y = 2; y < a.height - 2; ++y) {
        for (int x = 2; x < a.width - 2; ++x) {
            if (isNoise(a, x, y))
                continue;
            bool edge = false;
            for (int c = 0; c < 3 && !edge; ++c)
                edge = a.channel(x - 2, y, c) != a.channel(x + 2, y, c) ||
                       a.channel(x, y - 2, c) != a.channel(x, y + 2, c);
            if (edge)
                continue;
            for (int c = 0; c < 3; ++c) {
                const int d = std::abs(a.channel(x, y, c) - b.channel(x, y, c));
                difference.largest = std::max(difference.largest, d);
                sum += d;
                ++count;
            }
        }
    }
    difference.mean = count ? double(sum) / count : 0;
    return difference;
}

class DepthReducerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gst_init(nullptr, nullptr); }
};

TEST_F(DepthReducerTest, ColoursAreThoseOfGStreamersOwnConversion) {
    struct Case {
        const char* format;
        const char* colorimetry;
        const char* reduced;
    };
    // Limited range (BT.709, BT.601, BT.2020), full range, and each plane
    // layout the reducer takes.
    const Case cases[] = {
        {"I420_10LE", "bt709", "I420"},     {"I420_10LE", "bt601", "I420"},
        {"I420_10LE", "bt2020-10", "I420"}, {"I420_10LE", "1:3:5:1", "I420"},
        {"I420_10LE", "1:4:0:0", "I420"},   {"I422_10LE", "bt709", "Y42B"},
        {"Y444_10LE", "bt601", "Y444"},     {"I420_12LE", "bt709", "I420"},
        {"P010_10LE", "bt709", "NV12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.colorimetry);
        const Picture reduced = firstPicture(c.format, c.colorimetry, true, c.reduced);
        const Picture reference = firstPicture(c.format, c.colorimetry, false, c.reduced);
        ASSERT_EQ(reduced.width, 580);
        ASSERT_EQ(reduced.height, 326);
        ASSERT_EQ(reference.width, reduced.width);
        ASSERT_EQ(reference.height, reduced.height);
        EXPECT_EQ(reduced.format, c.reduced) << "made 8-bit in front of the scaler";
        EXPECT_FALSE(reduced.passedThrough);
        // The two dither the lowest bits away in patterns of their own: a
        // pixel differs by a few levels, the picture on average by less than
        // one. A colour standard or range read wrongly moves the bars by 10
        // to 40, a picture shifted by a pixel its edges by far more.
        const Difference difference = differenceOf(reduced, reference);
        EXPECT_LE(difference.largest, 5);
        EXPECT_LT(difference.mean, 1.0);
    }
}

TEST_F(DepthReducerTest, EightBitPicturesPassThroughUntouched) {
    for (const char* format : {"I420", "NV12", "BGRx"}) {
        SCOPED_TRACE(format);
        const char* colorimetry = format[0] == 'B' ? "sRGB" : "bt709";
        const Picture reduced = firstPicture(format, colorimetry, true, format);
        const Picture reference = firstPicture(format, colorimetry, false, format);
        ASSERT_EQ(reduced.width, 580);
        EXPECT_TRUE(reduced.passedThrough);
        EXPECT_EQ(reduced.bgrx, reference.bgrx);
    }
}

// A resize of the video area renegotiates the size behind the scaler; the
// reducer follows it at once, so the scaler after it never scales a second
// time.
TEST_F(DepthReducerTest, TheReducedSizeFollowsTheArea) {
    Path path = barsPath("I420_10LE", "bt709", true, 580, 391, "I420", 200);
    Frames frames(path.pipeline, path.sink);
    Picture picture = frames.next();
    ASSERT_EQ(picture.width, 580);
    ASSERT_EQ(picture.height, 326);
    const CapsPtr larger(gst_caps_from_string(areaCaps(1280, 1024).c_str()));
    g_object_set(path.area, "caps", larger.get(), nullptr);
    const PadPtr areaInput(gst_element_get_static_pad(path.area, "sink"));
    gst_pad_push_event(areaInput.get(), gst_event_new_reconfigure());
    for (int i = 0; i < 100 && picture.width == 580; ++i)
        picture = frames.next();
    EXPECT_EQ(picture.width, 1280);
    EXPECT_EQ(picture.height, 720);
    const PadPtr reducedSrc(gst_element_get_static_pad(path.reducer, "src"));
    const CapsPtr caps(gst_pad_get_current_caps(reducedSrc.get()));
    ASSERT_TRUE(caps);
    int width = 0;
    gst_structure_get_int(gst_caps_get_structure(caps.get(), 0), "width", &width);
    EXPECT_EQ(width, 1280) << "the reducer made the new size itself";
}

TEST(FittedPictureSizeTest, KeepsTheDisplayAspectAndNeverEnlarges) {
    struct Case {
        PictureSize input;
        int parN, parD;
        PictureSize bound;
        PictureSize expected;
    };
    const Case cases[] = {
        {{1920, 1080}, 1, 1, {580, 391}, {580, 326}},     // wide: the width bounds it
        {{1440, 1080}, 4, 3, {580, 391}, {580, 326}},     // anamorphic HD, 16:9 shown
        {{720, 480}, 32, 27, {580, 391}, {580, 326}},     // a 16:9 DVD
        {{1080, 1920}, 1, 1, {580, 391}, {220, 391}},     // upright: the height bounds it
        {{320, 240}, 1, 1, {580, 391}, {320, 240}},       // small: left as it is
        {{3840, 2160}, 1, 1, {1920, 1200}, {1920, 1080}}, // full screen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.input.width) + "x" + std::to_string(c.input.height));
        const PictureSize fitted = fittedPictureSize(c.input, c.parN, c.parD, c.bound, 1, 1);
        EXPECT_EQ(fitted.width, c.expected.width);
        EXPECT_EQ(fitted.height, c.expected.height);
    }
}

} // namespace
} // namespace namido::media
