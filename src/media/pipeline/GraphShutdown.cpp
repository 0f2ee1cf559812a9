#include "media/pipeline/GraphShutdown.h"

#include "media/gst/GstPtr.h"

#include <cstring>

namespace namido::media {

namespace {

bool isInputSelector(GstElement* element) {
    GstElementFactory* factory = gst_element_get_factory(element);
    return factory && std::strcmp(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)),
                                  "input-selector") == 0;
}

// The inputs a selector does not pass on. Flushing one stops its thread's
// wait; the input the selector passes on waits for nothing there, and a flush
// of it would go on downstream.
void flushHeldBackInputs(GstElement* selector) {
    GstPad* raw = nullptr;
    g_object_get(selector, "active-pad", &raw, nullptr);
    const PadPtr active(raw);
    GstIterator* pads = gst_element_iterate_sink_pads(selector);
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(pads, &item) == GST_ITERATOR_OK) {
        auto* pad = GST_PAD(g_value_get_object(&item));
        if (pad != active.get())
            gst_pad_send_event(pad, gst_event_new_flush_start());
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(pads);
}

} // namespace

void shutDownGraph(GstElement* playbin) {
    // playbin keeps its stream combiners as its own children.
    GstIterator* children = gst_bin_iterate_elements(GST_BIN(playbin));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(children, &item) == GST_ITERATOR_OK) {
        auto* element = GST_ELEMENT(g_value_get_object(&item));
        if (isInputSelector(element))
            flushHeldBackInputs(element);
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(children);
    gst_element_set_state(playbin, GST_STATE_NULL);
}

} // namespace namido::media
