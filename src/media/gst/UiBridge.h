#pragma once

// Carries the pipeline's bus messages, its error messages that never reach the
// bus (see ErrorCatcher), and notices from streaming threads, to the UI thread. The bus's
// synchronous handler runs in whatever thread posts; it only keeps the messages the engine reads
// and queues each as a call on this object, so the engine handles them in the UI thread's event
// loop (the main loop, a nested QEventLoop, or the offscreen platform's loop alike).
// Each streaming thread, as it announces itself there, takes the priority of
// the program's main thread.
//
// Every queued call carries the generation it was posted in; the owner starts
// a new generation whenever it empties the pipeline, and calls of an older
// generation are dropped, so a message of the previous file never reaches the
// next one.
//
// Lifetime: destroy only after the pipeline is in the NULL state (no
// streaming thread left); queued calls die with this object.

#include "media/gst/GstPtr.h"

#include <QObject>

#include <atomic>
#include <functional>

namespace namido::media {

class UiBridge : public QObject {
    Q_OBJECT
public:
    using MessageHandler = std::function<void(GstMessage*)>;

    // onMessage gets the bus messages; onCaughtError every error message as it
    // is posted, also one that a bin then drops (see ErrorCatcher); an error
    // that reaches the bus thus comes to both.
    UiBridge(GstElement* pipeline, MessageHandler onMessage, MessageHandler onCaughtError,
             QObject* parent = nullptr);
    ~UiBridge() override;

    // From any thread: runs call on the UI thread unless the generation has
    // changed by then.
    void post(std::function<void()> call);
    void startNewGeneration();
    // Delivers every call already queued, now (UI thread only).
    void deliverQueued();

private:
    void forward(GstMessage* message, const MessageHandler& handler);
    static GstBusSyncReply onSyncMessage(GstBus* bus, GstMessage* message, gpointer self);

    GstElement* const pipeline_; // not owned; only compared with message sources
    BusPtr bus_;
    MessageHandler onMessage_;
    MessageHandler onCaughtError_;
    std::atomic<unsigned> generation_{0};
};

} // namespace namido::media
