#include "media/gst/UiBridge.h"

#include "media/gst/ErrorCatcher.h"
#include "media/gst/ThreadPriority.h"

#include <QCoreApplication>

#include <memory>

namespace namido::media {

namespace {

// Posted by each streaming thread, in that thread, as it begins its work.
bool isThreadEntering(GstMessage* message) {
    if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_STREAM_STATUS)
        return false;
    GstStreamStatusType type;
    GstElement* owner = nullptr;
    gst_message_parse_stream_status(message, &type, &owner);
    return type == GST_STREAM_STATUS_TYPE_ENTER;
}

// The messages the engine reads; everything else is dropped in the posting thread.
bool isWanted(GstMessage* message, GstElement* pipeline) {
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR:
    case GST_MESSAGE_EOS:
    case GST_MESSAGE_ASYNC_DONE:
    case GST_MESSAGE_TAG:
    case GST_MESSAGE_LATENCY:
    case GST_MESSAGE_CLOCK_LOST:
    case GST_MESSAGE_TOC:
        return true;
    // A bin answers for its children once all of them have reached the
    // segment's end.
    case GST_MESSAGE_STATE_CHANGED:
    case GST_MESSAGE_SEGMENT_DONE:
        return GST_MESSAGE_SRC(message) == GST_OBJECT_CAST(pipeline);
    default:
        return false;
    }
}

} // namespace

UiBridge::UiBridge(GstElement* pipeline, MessageHandler onMessage, MessageHandler onCaughtError,
                   QObject* parent)
    : QObject(parent), pipeline_(pipeline), bus_(gst_element_get_bus(pipeline)),
      onMessage_(std::move(onMessage)), onCaughtError_(std::move(onCaughtError)) {
    gst_bus_set_sync_handler(bus_.get(), &UiBridge::onSyncMessage, this, nullptr);
    ErrorCatcher::watch(pipeline, [this](GstMessage* error) { forward(error, onCaughtError_); });
}

UiBridge::~UiBridge() {
    ErrorCatcher::unwatch(pipeline_);
    gst_bus_set_sync_handler(bus_.get(), nullptr, nullptr, nullptr);
}

void UiBridge::forward(GstMessage* message, const MessageHandler& handler) {
    std::shared_ptr<GstMessage> held(gst_message_ref(message), gst_message_unref);
    post([&handler, held] { handler(held.get()); });
}

void UiBridge::post(std::function<void()> call) {
    const unsigned generation = generation_.load();
    QMetaObject::invokeMethod(
        this,
        [this, generation, call = std::move(call)] {
            if (generation == generation_.load())
                call();
        },
        Qt::QueuedConnection);
}

void UiBridge::startNewGeneration() {
    ++generation_;
}

void UiBridge::deliverQueued() {
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

GstBusSyncReply UiBridge::onSyncMessage(GstBus* /*bus*/, GstMessage* message, gpointer self) {
    auto* bridge = static_cast<UiBridge*>(self);
    if (isThreadEntering(message))
        followMainThreadPriority();
    if (isWanted(message, bridge->pipeline_))
        bridge->forward(message, bridge->onMessage_);
    // A dropped message is the handler's to free. Kept, it would keep its
    // source alive, and with it, through the parents, the whole pipeline
    // with its buffers and descriptors: one graph lost per file opened.
    gst_message_unref(message);
    return GST_BUS_DROP;
}

} // namespace namido::media
