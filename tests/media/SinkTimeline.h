#pragma once

// What reaches the sinks of the process's pipelines, in running time: every
// buffer pushed into a sink's pad is noted by a GStreamer tracing hook (the
// hooks are part of every GStreamer build), apart for pictures and sound.
// The running time is the clock's own measure of the stream: a gap in it is a
// gap on screen or in the speakers, whatever the load of the machine.

#include <QList>

#include <mutex>

namespace namido::test {

class SinkTimeline {
public:
    enum class Kind { Video, Audio };
    // In nanoseconds: the buffer's presentation time, and the running time it
    // starts and ends at.
    struct Buffer {
        qint64 pts = 0;
        qint64 start = 0;
        qint64 end = 0;
    };
    // A place where the stream's time goes back (a turn of a repeat): the
    // presentation times before and after it, and the running time between
    // the end of the one and the start of the other.
    struct Turn {
        qint64 from = 0;
        qint64 to = 0;
        qint64 gap = 0;
    };

    // Listens from the first call on, for the rest of the process.
    static SinkTimeline& instance();

    void clear();
    QList<Buffer> buffers(Kind kind) const;
    QList<Turn> turns(Kind kind) const;
    // The largest gap (or overlap) in running time between two buffers in a
    // row that both lie in their segment.
    qint64 largestGap(Kind kind) const;

    // The tracing hook's own entry.
    void note(Kind kind, const Buffer& buffer);

private:
    SinkTimeline();
    mutable std::mutex mutex_;
    QList<Buffer> video_;
    QList<Buffer> audio_;
};

} // namespace namido::test
