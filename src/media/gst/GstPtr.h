/*
 * Each handle adopts one reference or allocation and gives it back through the matching release
 * function when it goes out of scope. It adds no reference itself, so a borrowed pointer must be
 * referenced first. unique_ptr skips the deleter for null, so none of these checks for it.
 */
#pragma once

// Owning handles for GStreamer objects, so that every early return and every
// exception releases what it holds.

#include <gst/gst.h>

#include <memory>

namespace namido::media {

struct GstObjectUnref {
    void operator()(gpointer object) const { gst_object_unref(object); }
};
struct GstMiniObjectUnref {
    void operator()(GstMiniObject* object) const { gst_mini_object_unref(object); }
    // In C++ a GstMessage* does not convert to GstMiniObject*, although the struct begins with
    // one, so each type held needs an overload.
    void operator()(GstMessage* m) const { gst_message_unref(m); }
    void operator()(GstCaps* c) const { gst_caps_unref(c); }
    void operator()(GstSample* s) const { gst_sample_unref(s); }
    void operator()(GstTagList* t) const { gst_tag_list_unref(t); }
    void operator()(GstQuery* q) const { gst_query_unref(q); }
};
struct GFreeDeleter {
    void operator()(gpointer p) const { g_free(p); }
};
struct GErrorFree {
    void operator()(GError* e) const { g_error_free(e); }
};

using ElementPtr = std::unique_ptr<GstElement, GstObjectUnref>;
using PadPtr = std::unique_ptr<GstPad, GstObjectUnref>;
using BusPtr = std::unique_ptr<GstBus, GstObjectUnref>;
using MessagePtr = std::unique_ptr<GstMessage, GstMiniObjectUnref>;
using CapsPtr = std::unique_ptr<GstCaps, GstMiniObjectUnref>;
using SamplePtr = std::unique_ptr<GstSample, GstMiniObjectUnref>;
using TagListPtr = std::unique_ptr<GstTagList, GstMiniObjectUnref>;
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

} // namespace namido::media
