/*
 * Splices a subtitle renderer into a running GStreamer path and takes it out again. insertWhenIdle
 * puts an idle probe on the pad feeding `next`; the probe's callback, insertNow, relinks the pads
 * and sets `inserted`. takeOut reads that flag to tell whether there are links to undo.
 */
#include "media/subtitles/VideoPathPlace.h"

namespace namido::media {

namespace {

struct Insertion {
    std::shared_ptr<void> owner;
    std::mutex* mutex;
    VideoPathPlace* place;
    std::function<void()> inserted;
};

// GStreamer calls this when the probe goes, whether or not it ran, which releases `owner`.
void deleteInsertion(gpointer data) {
    delete static_cast<Insertion*>(data);
}

GstPadProbeReturn insertNow(GstPad* upstream, GstPadProbeInfo* /*info*/, gpointer data) {
    const auto* insertion = static_cast<Insertion*>(data);
    // Unlocked on return, before deleteInsertion can release the owner that keeps the mutex alive.
    const std::lock_guard lock(*insertion->mutex);
    VideoPathPlace& place = *insertion->place;
    const PadPtr downstream(gst_element_get_static_pad(place.next.get(), "sink"));
    const ElementPtr bin(GST_ELEMENT(gst_object_get_parent(GST_OBJECT(place.next.get()))));
    // The place may have changed while the probe waited: an earlier probe inserted the renderer,
    // or takeOut dropped it. The path then stays as it is and the callback does not run.
    if (place.inserted || !place.renderer || !bin || !gst_pad_is_linked(upstream))
        return GST_PAD_PROBE_REMOVE;
    GstElement* renderer = place.renderer.get();
    const PadPtr video(gst_element_get_static_pad(renderer, "video_sink"));
    const PadPtr out(gst_element_get_static_pad(renderer, "src"));
    gst_pad_unlink(upstream, downstream.get());
    gst_bin_add(GST_BIN(bin.get()), GST_ELEMENT(gst_object_ref(renderer)));
    gst_pad_link_full(upstream, video.get(), GST_PAD_LINK_CHECK_NOTHING);
    gst_pad_link_full(out.get(), downstream.get(), GST_PAD_LINK_CHECK_NOTHING);
    // The renderer must reach the bin's state before the probe returns and lets buffers flow into
    // it.
    gst_element_sync_state_with_parent(renderer);
    place.inserted = true;
    if (insertion->inserted)
        insertion->inserted();
    return GST_PAD_PROBE_REMOVE;
}

} // namespace

void insertWhenIdle(std::shared_ptr<void> owner, std::mutex& mutex, VideoPathPlace& place,
                    std::function<void()> inserted) {
    PadPtr upstream;
    {
        const std::lock_guard lock(mutex);
        const PadPtr downstream(gst_element_get_static_pad(place.next.get(), "sink"));
        upstream.reset(gst_pad_get_peer(downstream.get()));
    }
    if (!upstream)
        return;
    // An idle pad runs the insertion at once, in this thread: not under the lock.
    gst_pad_add_probe(upstream.get(), GST_PAD_PROBE_TYPE_IDLE, insertNow,
                      new Insertion{std::move(owner), &mutex, &place, std::move(inserted)},
                      deleteInsertion);
}

void takeOut(VideoPathPlace& place) {
    // Dropping the renderer also disarms a probe still waiting: insertNow finds none and leaves.
    if (!place.inserted) {
        place.renderer.reset();
        return;
    }
    GstElement* renderer = place.renderer.get();
    const PadPtr video(gst_element_get_static_pad(renderer, "video_sink"));
    const PadPtr out(gst_element_get_static_pad(renderer, "src"));
    // Both peers are fetched before unlinking, after which the pads no longer know them.
    const PadPtr upstream(gst_pad_get_peer(video.get()));
    const PadPtr downstream(gst_pad_get_peer(out.get()));
    if (upstream)
        gst_pad_unlink(upstream.get(), video.get());
    if (downstream)
        gst_pad_unlink(out.get(), downstream.get());
    if (const ElementPtr bin{GST_ELEMENT(gst_object_get_parent(GST_OBJECT(renderer)))}) {
        // An element must be in NULL before its last reference goes.
        gst_element_set_state(renderer, GST_STATE_NULL);
        gst_bin_remove(GST_BIN(bin.get()), renderer);
    }
    if (upstream && downstream)
        gst_pad_link_full(upstream.get(), downstream.get(), GST_PAD_LINK_CHECK_NOTHING);
    place.inserted = false;
    place.renderer.reset();
}

} // namespace namido::media
