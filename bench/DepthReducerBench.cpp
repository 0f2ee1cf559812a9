// The cost of making 10-bit pictures small and 8-bit: the depth reducer in
// front of the scaler against GStreamer's own scaler and converter, on the
// same frames of videotestsrc (1920x1080 I420_10LE, BT.709) into the video
// area (580x326, I420). Prints the CPU seconds of the run; run it under
// `valgrind --tool=callgrind` to compare instruction counts, which a busy
// machine does not disturb. `source` runs the frames alone, the part both
// paths share; `gstreamer-8bit` and `source-8bit` the same for 8-bit I420
// frames, the path every 8-bit video takes.
//
//   depth_reducer_bench reducer|gstreamer|source|gstreamer-8bit|source-8bit [FRAMES]

#include "media/pipeline/DepthReducer.h"

#include <gst/gst.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec / 1e6;
}

GstElement* add(GstElement* pipeline, const char* factory) {
    GstElement* element = gst_element_factory_make(factory, nullptr);
    gst_bin_add(GST_BIN(pipeline), element);
    return element;
}

GstElement* capsFilter(GstElement* pipeline, const char* caps) {
    GstElement* filter = add(pipeline, "capsfilter");
    GstCaps* parsed = gst_caps_from_string(caps);
    g_object_set(filter, "caps", parsed, nullptr);
    gst_caps_unref(parsed);
    return filter;
}

} // namespace

int main(int argc, char** argv) {
    gst_init(&argc, &argv);
    const std::string path = argc > 1 ? argv[1] : "reducer";
    const int frames = argc > 2 ? std::atoi(argv[2]) : 100;
    GstElement* pipeline = gst_pipeline_new(nullptr);
    GstElement* source = add(pipeline, "videotestsrc");
    g_object_set(source, "num-buffers", frames, nullptr);
    gst_util_set_object_arg(G_OBJECT(source), "pattern", "smpte");
    const bool eightBit = path.ends_with("-8bit");
    const std::string format = eightBit ? "I420" : "I420_10LE";
    GstElement* last =
        capsFilter(pipeline, ("video/x-raw,format=" + format +
                              ",width=1920,height=1080,colorimetry=bt709,framerate=24/1")
                                 .c_str());
    gst_element_link(source, last);
    const auto then = [&](GstElement* next) {
        gst_element_link(last, next);
        last = next;
    };
    if (!path.starts_with("source")) {
        GstElement* scale = gst_element_factory_make("videoscale", nullptr);
        if (path == "reducer") {
            GstElement* reducer = namido::media::newDepthReducer(scale);
            gst_bin_add(GST_BIN(pipeline), reducer);
            then(reducer);
        }
        gst_bin_add(GST_BIN(pipeline), scale);
        then(scale);
        then(capsFilter(pipeline,
                        "video/x-raw,width=[1,580],height=[1,391],pixel-aspect-ratio=1/1"));
        // What the colour balance takes: an 8-bit format.
        then(add(pipeline, "videoconvert"));
        then(capsFilter(pipeline, "video/x-raw,format=I420"));
    }
    GstElement* sink = add(pipeline, "fakesink");
    g_object_set(sink, "sync", FALSE, nullptr);
    then(sink);
    const double before = cpuSeconds();
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* end = gst_bus_timed_pop_filtered(
        bus, GST_CLOCK_TIME_NONE, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool ok = end && GST_MESSAGE_TYPE(end) == GST_MESSAGE_EOS;
    std::printf("%s: %d frames, %.2f CPU s%s\n", path.c_str(), frames, cpuSeconds() - before,
                ok ? "" : " (failed)");
    if (end)
        gst_message_unref(end);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return ok ? 0 : 1;
}
