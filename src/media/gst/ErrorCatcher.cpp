/*
 * Passes errors posted by elements to the callback of the pipeline they belong to. One hook,
 * installed by the first watch(), serves the whole process and runs in whichever thread posts. It
 * climbs from the posting element to its topmost parent and looks that up in a map shared under
 * one mutex.
 */
#include "media/gst/ErrorCatcher.h"

#include <gst/gsttracer.h>

#include <map>
#include <mutex>

// A tracer of our own: tracer hooks are registered on a tracer instance.
struct NamidoErrorTracer {
    GstTracer parent;
};
struct NamidoErrorTracerClass {
    GstTracerClass parent;
};
G_DEFINE_TYPE(NamidoErrorTracer, namido_error_tracer, GST_TYPE_TRACER)
static void namido_error_tracer_class_init(NamidoErrorTracerClass* /*klass*/) {}
static void namido_error_tracer_init(NamidoErrorTracer* /*tracer*/) {}

namespace namido::media::ErrorCatcher {

namespace {

std::mutex& registryMutex() {
    static std::mutex mutex;
    return mutex;
}

// Watched pipelines; guarded by registryMutex().
std::map<GstElement*, Callback>& registry() {
    static std::map<GstElement*, Callback> pipelines;
    return pipelines;
}

GstObject* topLevelOf(GstElement* element) {
    GstObject* top = GST_OBJECT(gst_object_ref(element));
    // gst_object_get_parent returns a new reference, so the child's is dropped at each step and
    // the caller must release the one left at the end.
    while (GstObject* parent = gst_object_get_parent(top)) {
        gst_object_unref(top);
        top = parent;
    }
    return top;
}

void onPostMessage(GObject* /*tracer*/, GstClockTime /*ts*/, GstElement* element,
                   GstMessage* message) {
    if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_ERROR || !element)
        return;
    GstObject* top = topLevelOf(element);
    {
        // The mutex is not recursive: a callback that calls watch() or unwatch(), or makes an
        // element post an error in this thread, would deadlock.
        const std::lock_guard lock(registryMutex());
        const auto found = registry().find(GST_ELEMENT(top));
        if (found != registry().end())
            found->second(message);
    }
    gst_object_unref(top);
}

void installHook() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Lives as long as the process: hooks cannot be removed.
        auto* tracer =
            static_cast<GstTracer*>(g_object_new(namido_error_tracer_get_type(), nullptr));
        gst_tracing_register_hook(tracer, "element-post-message-pre", G_CALLBACK(onPostMessage));
    });
}

} // namespace

void watch(GstElement* pipeline, Callback callback) {
    installHook();
    const std::lock_guard lock(registryMutex());
    // Watching the same pipeline again replaces its callback.
    registry()[pipeline] = std::move(callback);
}

void unwatch(GstElement* pipeline) {
    const std::lock_guard lock(registryMutex());
    registry().erase(pipeline);
}

} // namespace namido::media::ErrorCatcher
