// The start grace of the video sink: pictures that come late right after a
// start (a decoder's threads and pools starting up) are shown, not dropped,
// and once pictures come in time again the sink drops late ones as before.
#include "media/pipeline/StartGrace.h"
#include "media/gst/GstPtr.h"

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <thread>

namespace namido::media {
namespace {

constexpr GstClockTime kFrame = 40 * GST_MSECOND;
constexpr GstClockTime kMaxLateness = 20 * GST_MSECOND;
// Far later than the sink's lateness allows, on any machine.
constexpr GstClockTime kLate = 200 * GST_MSECOND;

struct Feed {
    int lateAtStart = 0; // pictures pushed late right after the start
    int inTime = 0;      // then pictures pushed ahead of their time
    int lateAtEnd = 0;   // then pictures pushed late again
};

class Playback {
public:
    explicit Playback(bool withGrace) {
        pipeline_ = gst_pipeline_new(nullptr);
        source_ = gst_element_factory_make("appsrc", nullptr);
        sink_ = gst_element_factory_make("fakesink", nullptr);
        const CapsPtr caps(
            gst_caps_from_string("video/x-raw,format=GRAY8,width=16,height=16,framerate=25/1"));
        g_object_set(source_, "caps", caps.get(), "format", GST_FORMAT_TIME, nullptr);
        g_object_set(sink_, "sync", TRUE, "qos", TRUE, "max-lateness", gint64(kMaxLateness),
                     nullptr);
        gst_bin_add_many(GST_BIN(pipeline_), source_, sink_, nullptr);
        gst_element_link(source_, sink_);
        if (withGrace)
            giveStartGrace(sink_, kMaxLateness);
    }
    ~Playback() {
        gst_element_set_state(pipeline_, GST_STATE_NULL);
        gst_object_unref(pipeline_);
    }

    // Plays the feed through; the pictures the sink rendered.
    guint64 play(const Feed& feed) {
        gst_element_set_state(pipeline_, GST_STATE_PLAYING);
        int index = 0;
        push(index++); // the first picture prerolls
        EXPECT_EQ(gst_element_get_state(pipeline_, nullptr, nullptr, 10 * GST_SECOND),
                  GST_STATE_CHANGE_SUCCESS);
        for (int i = 0; i < feed.lateAtStart; ++i, ++index) {
            waitUntil(index * kFrame + kLate);
            push(index);
        }
        // Queued at once: each reaches the sink well ahead of its time.
        for (int i = 0; i < feed.inTime; ++i, ++index)
            push(index);
        for (int i = 0; i < feed.lateAtEnd; ++i, ++index) {
            waitUntil(index * kFrame + kLate);
            push(index);
        }
        gst_app_src_end_of_stream(GST_APP_SRC(source_));
        GstBus* bus = gst_element_get_bus(pipeline_);
        GstMessage* end = gst_bus_timed_pop_filtered(
            bus, 30 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        EXPECT_TRUE(end && GST_MESSAGE_TYPE(end) == GST_MESSAGE_EOS);
        if (end)
            gst_message_unref(end);
        gst_object_unref(bus);
        GstStructure* stats = nullptr;
        g_object_get(sink_, "stats", &stats, nullptr);
        guint64 rendered = 0;
        gst_structure_get_uint64(stats, "rendered", &rendered);
        gst_structure_free(stats);
        return rendered;
    }

private:
    void push(int index) {
        GstBuffer* buffer = gst_buffer_new_allocate(nullptr, 16 * 16, nullptr);
        gst_buffer_memset(buffer, 0, 128, 16 * 16);
        GST_BUFFER_PTS(buffer) = index * kFrame;
        GST_BUFFER_DURATION(buffer) = kFrame;
        gst_app_src_push_buffer(GST_APP_SRC(source_), buffer);
    }
    // Until the pipeline's running time reaches `time` (at once if it has).
    void waitUntil(GstClockTime time) {
        GstClock* clock = gst_element_get_clock(pipeline_);
        const GstClockTime base = gst_element_get_base_time(pipeline_);
        if (clock && time > 0) {
            GstClockID id = gst_clock_new_single_shot_id(clock, base + time);
            gst_clock_id_wait(id, nullptr);
            gst_clock_id_unref(id);
        }
        if (clock)
            gst_object_unref(clock);
    }

    GstElement* pipeline_;
    GstElement* source_;
    GstElement* sink_;
};

class StartGraceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gst_init(nullptr, nullptr); }
};

TEST_F(StartGraceTest, LatePicturesAfterTheStartAreShown) {
    const Feed feed{10, 20, 0};
    EXPECT_EQ(Playback(true).play(feed), 31u);
    // Without it the sink drops them: the fault this mends.
    EXPECT_LT(Playback(false).play(feed), 31u);
}

TEST_F(StartGraceTest, OnceCaughtUpLatePicturesAreDroppedAgain) {
    const Feed feed{5, 20, 10};
    const guint64 rendered = Playback(true).play(feed);
    EXPECT_GE(rendered, 26u) << "the late start and the pictures in time";
    EXPECT_LT(rendered, 36u) << "late ones after catching up are dropped";
}

} // namespace
} // namespace namido::media
