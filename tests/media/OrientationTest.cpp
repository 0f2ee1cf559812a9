// The snapshot of a picture filmed sideways is turned on the UI thread, the
// shown picture by videoflip in the pipeline: for every orientation a tag can
// give, the two turn a picture alike, pixel for pixel.
#include "media/pipeline/Orientation.h"

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/video/video.h>
#include <gtest/gtest.h>

#include <QImage>

#include <cstring>

namespace namido::media {
namespace {

// Six pixels, each its own colour, so that any turn or mirror shows.
QImage sixColours() {
    QImage image(3, 2, QImage::Format_RGB32);
    const QRgb colours[] = {0xff0000ff, 0xff00ff00, 0xffff0000, 0xffffff00, 0xff00ffff, 0xffff00ff};
    for (int i = 0; i < 6; ++i)
        image.setPixel(i % 3, i / 3, colours[i]);
    return image;
}

// The picture as videoflip turns it, taken back from an appsink.
QImage turnedByVideoflip(const QImage& stored, GstVideoOrientationMethod turn) {
    GError* error = nullptr;
    const ElementPtr pipeline(gst_parse_launch(
        "appsrc name=in format=time caps=video/x-raw,format=BGRx,width=3,height=2,framerate=1/1 "
        "! videoflip name=flip ! appsink name=out sync=false",
        &error));
    if (!pipeline)
        return {};
    const ElementPtr in(gst_bin_get_by_name(GST_BIN(pipeline.get()), "in"));
    const ElementPtr flip(gst_bin_get_by_name(GST_BIN(pipeline.get()), "flip"));
    const ElementPtr out(gst_bin_get_by_name(GST_BIN(pipeline.get()), "out"));
    g_object_set(flip.get(), "video-direction", turn, nullptr);
    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
    const gsize bytes = gsize(stored.sizeInBytes());
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, bytes, nullptr);
    gst_buffer_fill(buffer, 0, stored.constBits(), bytes);
    GST_BUFFER_PTS(buffer) = 0;
    GST_BUFFER_DURATION(buffer) = GST_SECOND;
    gst_app_src_push_buffer(GST_APP_SRC(in.get()), buffer);
    gst_app_src_end_of_stream(GST_APP_SRC(in.get()));
    QImage turned;
    if (GstSample* sample =
            gst_app_sink_try_pull_sample(GST_APP_SINK(out.get()), 10 * GST_SECOND)) {
        GstVideoInfo info;
        GstMapInfo map;
        GstBuffer* pixels = gst_sample_get_buffer(sample);
        if (gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) &&
            gst_buffer_map(pixels, &map, GST_MAP_READ)) {
            turned = QImage(map.data, GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info),
                            GST_VIDEO_INFO_PLANE_STRIDE(&info, 0), QImage::Format_RGB32)
                         .copy();
            gst_buffer_unmap(pixels, &map);
        }
        gst_sample_unref(sample);
    }
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    return turned;
}

TEST(OrientationTest, TheSnapshotIsTurnedAsThePictureShown) {
    gst_init(nullptr, nullptr);
    const QImage stored = sixColours();
    for (const GstVideoOrientationMethod turn :
         {GST_VIDEO_ORIENTATION_IDENTITY, GST_VIDEO_ORIENTATION_90R, GST_VIDEO_ORIENTATION_180,
          GST_VIDEO_ORIENTATION_90L, GST_VIDEO_ORIENTATION_HORIZ, GST_VIDEO_ORIENTATION_VERT,
          GST_VIDEO_ORIENTATION_UL_LR, GST_VIDEO_ORIENTATION_UR_LL}) {
        SCOPED_TRACE(int(turn));
        const QImage shown = turnedByVideoflip(stored, turn);
        ASSERT_FALSE(shown.isNull());
        EXPECT_TRUE(uprightImage(stored, turn) == shown);
        EXPECT_EQ(uprightSize(stored.size(), turn), shown.size());
    }
}

} // namespace
} // namespace namido::media
