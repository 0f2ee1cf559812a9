/*
 * A GStreamer video filter that turns frames of more than 8 bits into 8-bit ones, shrinking them
 * in the same libswscale call. Negotiation prepares the work: transformCaps offers the reduced
 * format at any size, fixateCaps picks the size from what lies behind the scaler, and setInfo
 * builds a libswscale context for that pair of pictures. transformFrame then just runs the
 * context, so it depends on setInfo having succeeded. Two events are acted on as well: pointer
 * positions are rescaled on their way upstream, and a tag asks for a new negotiation.
 */
#include "media/pipeline/DepthReducer.h"

#include "media/gst/GstPtr.h"

#include <gst/video/gstvideofilter.h>
#include <gst/video/navigation.h>
#include <gst/video/video.h>

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

constexpr const char* kFactoryName = "namidodepthreducer";

// The GStreamer and libswscale names on each side must describe the same memory layout, because
// transformFrame passes plane pointers and strides on without rearranging them.
struct DeepFormat {
    GstVideoFormat deep;
    AVPixelFormat deepAv;
    GstVideoFormat reduced;
    AVPixelFormat reducedAv;
};

// What software decoders give for pictures of more than 8 bits (planar
// YUV, little-endian), and what a decoder copying from a graphics card's
// memory gives (semi-planar, the bits at the top).
constexpr DeepFormat kDeepFormats[] = {
    {GST_VIDEO_FORMAT_I420_10LE, AV_PIX_FMT_YUV420P10LE, GST_VIDEO_FORMAT_I420, AV_PIX_FMT_YUV420P},
    {GST_VIDEO_FORMAT_I420_12LE, AV_PIX_FMT_YUV420P12LE, GST_VIDEO_FORMAT_I420, AV_PIX_FMT_YUV420P},
    {GST_VIDEO_FORMAT_I422_10LE, AV_PIX_FMT_YUV422P10LE, GST_VIDEO_FORMAT_Y42B, AV_PIX_FMT_YUV422P},
    {GST_VIDEO_FORMAT_I422_12LE, AV_PIX_FMT_YUV422P12LE, GST_VIDEO_FORMAT_Y42B, AV_PIX_FMT_YUV422P},
    {GST_VIDEO_FORMAT_Y444_10LE, AV_PIX_FMT_YUV444P10LE, GST_VIDEO_FORMAT_Y444, AV_PIX_FMT_YUV444P},
    {GST_VIDEO_FORMAT_Y444_12LE, AV_PIX_FMT_YUV444P12LE, GST_VIDEO_FORMAT_Y444, AV_PIX_FMT_YUV444P},
    {GST_VIDEO_FORMAT_Y444_16LE, AV_PIX_FMT_YUV444P16LE, GST_VIDEO_FORMAT_Y444, AV_PIX_FMT_YUV444P},
    {GST_VIDEO_FORMAT_P010_10LE, AV_PIX_FMT_P010LE, GST_VIDEO_FORMAT_NV12, AV_PIX_FMT_NV12},
    {GST_VIDEO_FORMAT_P016_LE, AV_PIX_FMT_P016LE, GST_VIDEO_FORMAT_NV12, AV_PIX_FMT_NV12},
};

// Null means that the format is not reduced. Any other result points into the constant table and
// stays valid for the whole run.
const DeepFormat* deepFormat(GstVideoFormat format) {
    for (const DeepFormat& f : kDeepFormats) {
        if (f.deep == format)
            return &f;
    }
    return nullptr;
}

} // namespace

// GObject allocates this as plain zeroed memory and runs no C++ constructors or destructors, so
// the members are raw and finalize releases them. The parent must stay first, as the casts between
// the types rely on it.
struct NamidoDepthReducer {
    GstVideoFilter parent;
    GstPad* scalerOutput; // the following scaler's source pad, whose peer tells the size
    // Owned. Null until setInfo has built one, and null again while frames pass through.
    SwsContext* scaler;
    gboolean scaling; // the frames are reduced, not passed through
};
struct NamidoDepthReducerClass {
    GstVideoFilterClass parent;
};

// Declares the class_init and init functions defined further down, and the parent class pointer
// through which the overrides call the base behaviour.
G_DEFINE_TYPE(NamidoDepthReducer, namido_depth_reducer, GST_TYPE_VIDEO_FILTER)

namespace {

using namido::media::CapsPtr;
using namido::media::PictureSize;

NamidoDepthReducer* reducerOf(gpointer object) {
    return reinterpret_cast<NamidoDepthReducer*>(object);
}

// The template caps: what the reducer takes and makes (everything raw: a
// format it does not reduce passes through).
GstStaticPadTemplate sinkTemplate = GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS,
                                                            GST_STATIC_CAPS("video/x-raw(ANY)"));
GstStaticPadTemplate srcTemplate = GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS,
                                                           GST_STATIC_CAPS("video/x-raw(ANY)"));

// Caps without an interlace-mode count as progressive, which is GStreamer's default.
bool isProgressive(const GstStructure* s) {
    const char* mode = gst_structure_get_string(s, "interlace-mode");
    return !mode || std::strcmp(mode, "progressive") == 0;
}

// The formats of a structure's format field, or none when it has none.
std::vector<GstVideoFormat> formatsOf(const GstStructure* s) {
    std::vector<GstVideoFormat> formats;
    const GValue* value = gst_structure_get_value(s, "format");
    if (!value)
        return formats;
    if (G_VALUE_HOLDS_STRING(value)) {
        formats.push_back(gst_video_format_from_string(g_value_get_string(value)));
    } else if (GST_VALUE_HOLDS_LIST(value)) {
        for (guint i = 0; i < gst_value_list_get_size(value); ++i) {
            const GValue* item = gst_value_list_get_value(value, i);
            if (G_VALUE_HOLDS_STRING(item))
                formats.push_back(gst_video_format_from_string(g_value_get_string(item)));
        }
    }
    return formats;
}

// The list must not be empty. A single format is written as a plain string because a list, even of
// one item, would keep the caps from being fixed.
void setFormats(GstStructure* s, const std::vector<GstVideoFormat>& formats) {
    if (formats.size() == 1) {
        gst_structure_set(s, "format", G_TYPE_STRING, gst_video_format_to_string(formats[0]),
                          nullptr);
        return;
    }
    GValue list = G_VALUE_INIT;
    gst_value_list_init(&list, formats.size());
    for (GstVideoFormat f : formats) {
        GValue item = G_VALUE_INIT;
        g_value_init(&item, G_TYPE_STRING);
        g_value_set_string(&item, gst_video_format_to_string(f));
        // The list takes over the item and, below, the structure takes over the list, so neither
        // value is unset here.
        gst_value_list_append_and_take_value(&list, &item);
    }
    gst_structure_take_value(s, "format", &list);
}

// A picture of any size and pixel aspect in these formats.
GstStructure* anySize(const GstStructure* s, const std::vector<GstVideoFormat>& formats) {
    // Fields other than format, size and pixel aspect, such as frame rate and colorimetry, are
    // carried over from the copy. The caller owns the result.
    GstStructure* out = gst_structure_copy(s);
    setFormats(out, formats);
    gst_structure_set(out, "width", GST_TYPE_INT_RANGE, 1, G_MAXINT, "height", GST_TYPE_INT_RANGE,
                      1, G_MAXINT, "pixel-aspect-ratio", GST_TYPE_FRACTION_RANGE, 1, G_MAXINT,
                      G_MAXINT, 1, nullptr);
    return out;
}

// Several deep formats share one reduced format: P010_10LE and P016_LE both give NV12, which is
// then listed once.
void addFormat(std::vector<GstVideoFormat>& formats, GstVideoFormat f) {
    if (std::find(formats.begin(), formats.end(), f) == formats.end())
        formats.push_back(f);
}

// One structure of the caps on one side, as the other side sees it. A deep
// format is only ever reduced (the scaler behind would take it as it is, off
// its fast path); the others pass through.
void transformStructure(GstPadDirection direction, const GstStructure* s, GstCapsFeatures* features,
                        GstCaps* result) {
    const std::vector<GstVideoFormat> formats = formatsOf(s);
    const bool systemMemory =
        gst_caps_features_is_equal(features, GST_CAPS_FEATURES_MEMORY_SYSTEM_MEMORY);
    // Frames outside system memory, without a readable format or interlaced are offered unchanged,
    // so negotiation can only let them pass through.
    if (!systemMemory || formats.empty() || !isProgressive(s)) {
        gst_caps_append_structure_full(result, gst_structure_copy(s),
                                       gst_caps_features_copy(features));
        return;
    }
    std::vector<GstVideoFormat> passed;
    std::vector<GstVideoFormat> other; // on the other side of a reduction
    for (GstVideoFormat f : formats) {
        // From the input side each format has one outcome: I420_10LE becomes I420, while NV12
        // stays NV12.
        if (direction == GST_PAD_SINK) {
            const DeepFormat* deep = deepFormat(f);
            if (deep)
                addFormat(other, deep->reduced);
            else
                addFormat(passed, f);
        } else {
            // From the output side a format may have passed through or been made by a reduction:
            // I420 may come from I420, I420_10LE or I420_12LE.
            addFormat(passed, f);
            for (const DeepFormat& deep : kDeepFormats) {
                if (deep.reduced == f)
                    addFormat(other, deep.deep);
            }
        }
    }
    // Passed formats keep the size of the original structure, while reduced ones get any size.
    // That needs two structures, since one could not tie the size to the format.
    if (!passed.empty()) {
        GstStructure* same = gst_structure_copy(s);
        setFormats(same, passed);
        gst_caps_append_structure_full(result, same, gst_caps_features_copy(features));
    }
    if (!other.empty())
        gst_caps_append_structure_full(result, anySize(s, other), gst_caps_features_copy(features));
}

GstCaps* transformCaps(GstBaseTransform* /*trans*/, GstPadDirection direction, GstCaps* caps,
                       GstCaps* filter) {
    GstCaps* result = gst_caps_new_empty();
    for (guint i = 0; i < gst_caps_get_size(caps); ++i)
        transformStructure(direction, gst_caps_get_structure(caps, i),
                           gst_caps_get_features(caps, i), result);
    result = gst_caps_simplify(result);
    if (filter) {
        // Intersecting with the filter first keeps the filter's order of preference. The result is
        // a new object, so the unfiltered caps are released.
        GstCaps* filtered = gst_caps_intersect_full(filter, result, GST_CAPS_INTERSECT_FIRST);
        gst_caps_unref(result);
        result = filtered;
    }
    return result;
}

// A fixed 1920 gives 1920 and a range of 1 to 1280 gives 1280. A missing field or a value of
// another type sets no limit.
int upperBound(const GValue* value) {
    if (!value)
        return G_MAXINT;
    if (G_VALUE_HOLDS_INT(value))
        return g_value_get_int(value);
    if (GST_VALUE_HOLDS_INT_RANGE(value))
        return gst_value_get_int_range_max(value);
    return G_MAXINT;
}

// The defaults mean no limit and square pixels, so a picture that already has square pixels keeps
// its size.
struct Bound {
    PictureSize size{G_MAXINT, G_MAXINT};
    int parN = 1;
    int parD = 1;
};

// The largest picture, and its pixel aspect, that the scaler may make: what
// the elements behind it take.
Bound boundBehind(GstPad* scalerOutput) {
    Bound bound;
    if (!scalerOutput)
        return bound;
    // The question goes to the pad that the scaler's output is linked to, past the scaler itself,
    // whose own caps would not show the limit. Empty or ANY caps set none.
    const CapsPtr caps(gst_pad_peer_query_caps(scalerOutput, nullptr));
    if (!caps || gst_caps_is_empty(caps.get()) || gst_caps_is_any(caps.get()))
        return bound;
    // Only the first structure is read. A pixel aspect given as a range rather than one fraction
    // leaves the default of 1/1.
    const GstStructure* s = gst_caps_get_structure(caps.get(), 0);
    bound.size = {upperBound(gst_structure_get_value(s, "width")),
                  upperBound(gst_structure_get_value(s, "height"))};
    const GValue* par = gst_structure_get_value(s, "pixel-aspect-ratio");
    if (par && GST_VALUE_HOLDS_FRACTION(par)) {
        bound.parN = gst_value_get_fraction_numerator(par);
        bound.parD = gst_value_get_fraction_denominator(par);
    }
    return bound;
}

GstCaps* fixateCaps(GstBaseTransform* trans, GstPadDirection direction, GstCaps* caps,
                    GstCaps* othercaps) {
    GstVideoInfo in;
    // The order of the tests matters: the video info is filled in only once the caps have been
    // parsed, and the later tests read it. Fixing the input side from the output, and formats that
    // are not reduced, go to the parent class.
    const bool reducing =
        direction == GST_PAD_SINK && gst_video_info_from_caps(&in, caps) &&
        deepFormat(GST_VIDEO_INFO_FORMAT(&in)) &&
        GST_VIDEO_INFO_INTERLACE_MODE(&in) == GST_VIDEO_INTERLACE_MODE_PROGRESSIVE;
    if (!reducing)
        return GST_BASE_TRANSFORM_CLASS(namido_depth_reducer_parent_class)
            ->fixate_caps(trans, direction, caps, othercaps);
    const Bound bound = boundBehind(reducerOf(trans)->scalerOutput);
    const PictureSize size = namido::media::fittedPictureSize(
        {GST_VIDEO_INFO_WIDTH(&in), GST_VIDEO_INFO_HEIGHT(&in)}, GST_VIDEO_INFO_PAR_N(&in),
        GST_VIDEO_INFO_PAR_D(&in), bound.size, bound.parN, bound.parD);
    // Each of these calls takes over the caps and returns what to use from then on, so the pointer
    // has to be reassigned. Cutting down to one structure first ensures that the size set below
    // lands in the one that is fixed.
    othercaps = gst_caps_truncate(othercaps);
    othercaps = gst_caps_make_writable(othercaps);
    GstStructure* s = gst_caps_get_structure(othercaps, 0);
    // Replaces the open ranges that anySize wrote. Left to the general fixation, they would
    // collapse to values unrelated to the limit behind the scaler.
    gst_structure_set(s, "width", G_TYPE_INT, size.width, "height", G_TYPE_INT, size.height,
                      "pixel-aspect-ratio", GST_TYPE_FRACTION, bound.parN, bound.parD, nullptr);
    return gst_caps_fixate(othercaps);
}

// Where libswscale reads a chroma sample, in 1/256 of a luma pixel.
void chromaPosition(GstVideoChromaSite site, int& horizontal, int& vertical) {
    horizontal = (site & GST_VIDEO_CHROMA_SITE_H_COSITED) ? 0 : 128;
    vertical = (site & GST_VIDEO_CHROMA_SITE_V_COSITED) ? 0 : 128;
}

// The caller owns the returned context; null means that libswscale refused the pair. The input's
// chroma position is set on both sides, so that the colour planes do not shift against the luma.
SwsContext* newScaler(const GstVideoInfo* in, const GstVideoInfo* out, const DeepFormat& format) {
    SwsContext* context = sws_alloc_context();
    if (!context)
        return nullptr;
    int hChroma = 0;
    int vChroma = 0;
    chromaPosition(GST_VIDEO_INFO_CHROMA_SITE(in), hChroma, vChroma);
    // Both sides in the picture's own range: libswscale converts no standard
    // between YUV formats, so the colours are kept.
    const int fullRange = GST_VIDEO_INFO_COLORIMETRY(in).range == GST_VIDEO_COLOR_RANGE_0_255;
    // At equal sizes each output pixel has one input pixel of its own, so point sampling suffices
    // and just the depth changes.
    const bool sameSize = GST_VIDEO_INFO_WIDTH(in) == GST_VIDEO_INFO_WIDTH(out) &&
                          GST_VIDEO_INFO_HEIGHT(in) == GST_VIDEO_INFO_HEIGHT(out);
    // All options have to be in place before sws_init_context, which builds its filters from them.
    av_opt_set_int(context, "srcw", GST_VIDEO_INFO_WIDTH(in), 0);
    av_opt_set_int(context, "srch", GST_VIDEO_INFO_HEIGHT(in), 0);
    av_opt_set_int(context, "src_format", format.deepAv, 0);
    av_opt_set_int(context, "dstw", GST_VIDEO_INFO_WIDTH(out), 0);
    av_opt_set_int(context, "dsth", GST_VIDEO_INFO_HEIGHT(out), 0);
    av_opt_set_int(context, "dst_format", format.reducedAv, 0);
    av_opt_set_int(context, "src_range", fullRange, 0);
    av_opt_set_int(context, "dst_range", fullRange, 0);
    av_opt_set_int(context, "src_h_chr_pos", hChroma, 0);
    av_opt_set_int(context, "src_v_chr_pos", vChroma, 0);
    av_opt_set_int(context, "dst_h_chr_pos", hChroma, 0);
    av_opt_set_int(context, "dst_v_chr_pos", vChroma, 0);
    // Bilinear over the whole footprint of each output pixel when making the
    // picture smaller, as GStreamer's scaler does.
    av_opt_set_int(context, "sws_flags", sameSize ? SWS_POINT : SWS_BILINEAR, 0);
    if (sws_init_context(context, nullptr, nullptr) < 0) {
        sws_freeContext(context);
        return nullptr;
    }
    return context;
}

gboolean setInfo(GstVideoFilter* filter, GstCaps* /*incaps*/, GstVideoInfo* in,
                 GstCaps* /*outcaps*/, GstVideoInfo* out) {
    NamidoDepthReducer* reducer = reducerOf(filter);
    // Runs on each negotiation, so the context for the previous caps goes first. Clearing the
    // pointer keeps finalize from freeing it twice when no new one is made.
    sws_freeContext(reducer->scaler);
    reducer->scaler = nullptr;
    const DeepFormat* format = deepFormat(GST_VIDEO_INFO_FORMAT(in));
    reducer->scaling = format && GST_VIDEO_INFO_FORMAT(out) == format->reduced;
    if (!reducer->scaling) {
        // Anything else was negotiated to pass through unchanged.
        gst_base_transform_set_passthrough(GST_BASE_TRANSFORM(filter), TRUE);
        return TRUE;
    }
    // Earlier caps may have switched passthrough on, and transformFrame would then not be called
    // to make the new picture.
    gst_base_transform_set_passthrough(GST_BASE_TRANSFORM(filter), FALSE);
    reducer->scaler = newScaler(in, out, *format);
    // FALSE refuses the caps, so a failed context shows up as a negotiation error before a frame
    // arrives.
    return reducer->scaler != nullptr;
}

GstFlowReturn transformFrame(GstVideoFilter* filter, GstVideoFrame* in, GstVideoFrame* out) {
    NamidoDepthReducer* reducer = reducerOf(filter);
    if (!reducer->scaler)
        return GST_FLOW_NOT_NEGOTIATED;
    // libswscale reads four plane slots whatever the format. I420 fills three and NV12 two; the
    // rest stay null with a stride of zero.
    const uint8_t* source[4] = {};
    int sourceStride[4] = {};
    uint8_t* target[4] = {};
    int targetStride[4] = {};
    for (guint i = 0; i < GST_VIDEO_FRAME_N_PLANES(in); ++i) {
        source[i] = static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(in, i));
        sourceStride[i] = GST_VIDEO_FRAME_PLANE_STRIDE(in, i);
    }
    for (guint i = 0; i < GST_VIDEO_FRAME_N_PLANES(out); ++i) {
        target[i] = static_cast<uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(out, i));
        targetStride[i] = GST_VIDEO_FRAME_PLANE_STRIDE(out, i);
    }
    sws_scale(reducer->scaler, source, sourceStride, 0, GST_VIDEO_FRAME_HEIGHT(in), target,
              targetStride);
    return GST_FLOW_OK;
}

// A pointer over the shown picture (a DVD menu's buttons, a video's own
// navigation) is given in its pixels; upstream counts those of the input.
gboolean srcEvent(GstBaseTransform* trans, GstEvent* event) {
    NamidoDepthReducer* reducer = reducerOf(trans);
    GstVideoFilter* filter = GST_VIDEO_FILTER(trans);
    double x = 0;
    double y = 0;
    // The size tests guard the divisions below. Navigation events without a position, such as key
    // presses, fail the last test and go on unchanged.
    if (reducer->scaling && GST_EVENT_TYPE(event) == GST_EVENT_NAVIGATION &&
        GST_VIDEO_INFO_WIDTH(&filter->out_info) > 0 &&
        GST_VIDEO_INFO_HEIGHT(&filter->out_info) > 0 &&
        gst_navigation_event_get_coordinates(event, &x, &y)) {
        // The event may be shared, so the writable one can be another object and has to replace
        // the pointer. With 3840x2160 reduced to 1280x720, a pointer at 640,360 becomes 640 x 3840
        // / 1280 = 1920 and 360 x 2160 / 720 = 1080.
        event = gst_event_make_writable(event);
        gst_navigation_event_set_coordinates(
            event,
            x * GST_VIDEO_INFO_WIDTH(&filter->in_info) / GST_VIDEO_INFO_WIDTH(&filter->out_info),
            y * GST_VIDEO_INFO_HEIGHT(&filter->in_info) / GST_VIDEO_INFO_HEIGHT(&filter->out_info));
    }
    return GST_BASE_TRANSFORM_CLASS(namido_depth_reducer_parent_class)->src_event(trans, event);
}

// A tag may turn a picture filmed sideways; the limit behind the scaler then
// swaps its width and height as the tag passes the scaler (Orientation.h),
// and the reduced size follows at the next picture.
gboolean sinkEvent(GstBaseTransform* trans, GstEvent* event) {
    // The mark takes effect at the next buffer, when this tag has already gone downstream;
    // fixateCaps then asks for the limit again. Frames that pass through keep their size, so they
    // need no new negotiation.
    if (GST_EVENT_TYPE(event) == GST_EVENT_TAG && reducerOf(trans)->scaling)
        gst_pad_mark_reconfigure(GST_BASE_TRANSFORM_SRC_PAD(trans));
    return GST_BASE_TRANSFORM_CLASS(namido_depth_reducer_parent_class)->sink_event(trans, event);
}

// Releases what the instance owns and calls the parent last, since that ends the object. The pad
// is null when the reducer was made without a scaler.
void finalize(GObject* object) {
    NamidoDepthReducer* reducer = reducerOf(object);
    sws_freeContext(reducer->scaler);
    if (reducer->scalerOutput)
        gst_object_unref(reducer->scalerOutput);
    G_OBJECT_CLASS(namido_depth_reducer_parent_class)->finalize(object);
}

} // namespace

static void namido_depth_reducer_class_init(NamidoDepthReducerClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = finalize;
    GstElementClass* elementClass = GST_ELEMENT_CLASS(klass);
    gst_element_class_add_static_pad_template(elementClass, &sinkTemplate);
    gst_element_class_add_static_pad_template(elementClass, &srcTemplate);
    gst_element_class_set_static_metadata(
        elementClass, "Depth reducer", "Filter/Converter/Video/Scaler",
        "Makes pictures of more than 8 bits 8-bit and small in one pass", "Namido");
    GstBaseTransformClass* transformClass = GST_BASE_TRANSFORM_CLASS(klass);
    transformClass->transform_caps = transformCaps;
    transformClass->fixate_caps = fixateCaps;
    transformClass->src_event = srcEvent;
    transformClass->sink_event = sinkEvent;
    // Equal caps on both sides mean that there is nothing to convert, and buffers go on without a
    // copy.
    transformClass->passthrough_on_same_caps = TRUE;
    GstVideoFilterClass* filterClass = GST_VIDEO_FILTER_CLASS(klass);
    // GstVideoFilter parses the caps and maps the buffers before calling these two, so neither has
    // to map or unmap a frame.
    filterClass->set_info = setInfo;
    filterClass->transform_frame = transformFrame;
}

static void namido_depth_reducer_init(NamidoDepthReducer* reducer) {
    reducer->scalerOutput = nullptr;
    reducer->scaler = nullptr;
    reducer->scaling = FALSE;
}

namespace namido::media {

GstVideoFormat reducedFormatOf(GstVideoFormat format) {
    const DeepFormat* deep = deepFormat(format);
    return deep ? deep->reduced : GST_VIDEO_FORMAT_UNKNOWN;
}

// Height is the reference and width absorbs the change of pixel aspect. For 720x576 at 16/15,
// shown in square pixels within 640x480, the width becomes 720 x 16 / 15 = 768, the scale is the
// smaller of 640 / 768 and 480 / 576, both 0.833, and the result is 640x480. Without a limit it
// would be 768x576, wider than the input although the scale never exceeds 1.
PictureSize fittedPictureSize(PictureSize input, int parN, int parD, PictureSize bound, int outParN,
                              int outParD) {
    // Sizes or aspects that are not positive would lead to a division by zero or a meaningless
    // shape, so the input comes back as it is.
    if (input.width <= 0 || input.height <= 0 || parN <= 0 || parD <= 0 || outParN <= 0 ||
        outParD <= 0)
        return input;
    // At the input's height, as wide as its display aspect asks in the
    // output's pixels.
    double width = double(input.width) * parN * outParD / (double(parD) * outParN);
    double height = input.height;
    const double scale =
        std::min({1.0, double(bound.width) / width, double(bound.height) / height});
    width *= scale;
    height *= scale;
    // Each side is rounded on its own, so the aspect may be off by a fraction of a pixel:
    // 1998x1080 within 1280x720 gives 1280x692, from 691.9. The floor of 1 keeps a very thin
    // picture from losing a side.
    return {std::max(1, int(std::lround(width))), std::max(1, int(std::lround(height)))};
}

GstElement* newDepthReducer(GstElement* scaler) {
    static std::once_flag registered;
    // Registration is needed once per process, before the first lookup by name, and call_once
    // holds back other threads until it is done.
    std::call_once(registered, [] {
        gst_element_register(nullptr, kFactoryName, GST_RANK_NONE, namido_depth_reducer_get_type());
    });
    GstElement* element = gst_element_factory_make(kFactoryName, "depthreducer");
    // The pad arrives with a reference of its own, which finalize gives back. Without a scaler the
    // pad stays null and boundBehind reports no limit.
    if (element && scaler)
        reducerOf(element)->scalerOutput = gst_element_get_static_pad(scaler, "src");
    return element;
}

} // namespace namido::media
