#pragma once

// When the sinks of every pipeline in the process present their buffers, as
// a GStreamer tracer sees it: a buffer pushed into a sink returns from the
// push once the sink has waited for its time on the clock and taken it (a
// sound server's sink: once it is written where the server plays it). Each
// presentation is kept with the buffer's running time, so the lag of a sink,
// presentation less running time, says when it presents what: a delay on a
// sink moves its lag by that much.

#include <gst/gst.h>

#include <QString>

#include <mutex>
#include <vector>

namespace namido::test {

class PresentationTimes {
public:
    enum class Kind { Audio, Video };

    // The one recorder of the process (tracer hooks cannot be removed).
    static PresentationTimes& instance();

    // Forgets what was recorded, and starts counting flushes again.
    void restart();
    // The smallest lag of the sinks of a kind over the presentations since
    // `since` (a mark()), in nanoseconds: a sink that wakes late only ever
    // adds to its lag. False with too few presentations.
    bool smallestLag(Kind kind, GstClockTime since, GstClockTimeDiff& lag) const;
    // The tracer's time now, for smallestLag.
    static GstClockTime mark();
    // Presentations of a kind since a mark.
    int count(Kind kind, GstClockTime since) const;
    // Flushes that reached a sink since restart().
    int flushes() const;
    // The stream time of the first buffer of a kind presented since a mark.
    bool firstStreamTime(Kind kind, GstClockTime since, GstClockTime& streamTime) const;

    // Called by the hooks, in streaming threads.
    void record(Kind kind, GstClockTime runningTime, GstClockTime streamTime,
                GstClockTime presented);
    void recordFlush();

private:
    PresentationTimes();
    struct Presentation {
        Kind kind;
        GstClockTime runningTime;
        GstClockTime streamTime;
        GstClockTime presented;
    };
    mutable std::mutex mutex_;
    std::vector<Presentation> presentations_;
    int flushes_ = 0;
};

} // namespace namido::test
