#pragma once

// What reaches the sinks of the process's pipelines, in running time: every
// buffer pushed into a sink's pad is noted by a GStreamer tracing hook (the
// hooks are part of every GStreamer build), apart for pictures and sound.
// The running time is the clock's own measure of the stream: a gap in it is a
// gap on screen or in the speakers, whatever the load of the machine.
//
// Each buffer's push returns once the sink has waited for its time on the
// clock and taken it (a sound server's sink: once it is written where the
// server plays it): that moment is its presentation. A sink's lag,
// presentation less running time, says when it presents what; a delay on a
// sink moves its lag by that much.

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
        // On the clock of now(), when the sink took it; -1 until it has.
        qint64 presented = -1;
        // The stream time it starts at (what a time display shows of it).
        qint64 streamTime = 0;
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

    // The clock presentations are told in, in nanoseconds.
    static qint64 now();
    // Flushes that reached a sink since the last clear().
    int flushes() const;

    // The tracing hooks' own entries. note() gives the place of the buffer
    // noted, for presented(); -1 when it was not noted.
    qsizetype note(Kind kind, const Buffer& buffer);
    void presented(Kind kind, qsizetype place, quint64 generation);
    quint64 generation() const;
    void noteFlush();

private:
    SinkTimeline();
    mutable std::mutex mutex_;
    QList<Buffer> video_;
    QList<Buffer> audio_;
    int flushes_ = 0;
    quint64 generation_ = 0; // one per clear(): places of before are gone
};

} // namespace namido::test
