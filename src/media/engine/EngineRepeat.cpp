// A part of a file played over and over (A-B repeat), without a seam.
//
// The part is a segment seek (GST_SEEK_FLAG_SEGMENT) from its start with its
// end as the stop: at the stop the demuxer posts SEGMENT_DONE instead of
// ending the stream, while the queues behind it still hold a moment of
// pictures and sound. The next turn is a seek of the same part without a
// flush: its data follows what is queued, and its segment goes on in running
// time where the last one ended, so the sinks see neither a gap nor a
// repeated moment (measured: tests/media/EngineRepeatTest.cpp).
#include "media/engine/EnginePrivate.h"

#include <algorithm>

namespace namido::media {

void MediaEngine::setRepeat(qint64 from, qint64 to) {
    if (!d->rendered || d->mode == GraphMode::Dvd)
        return;
    const qint64 length = duration();
    from = std::max<qint64>(from, 0);
    to = length > 0 ? std::min(to, length) : to;
    if (to <= from)
        return;
    d->repeatPart = Private::RepeatPart{from, to};
    d->seek(d->rate, from, std::nullopt);
}

// The segment playing still stops at the part's end: there the file goes on
// (onSegmentDone), as seamlessly as a turn would.
void MediaEngine::clearRepeat() {
    d->repeatPart.reset();
}

std::optional<std::pair<qint64, qint64>> MediaEngine::repeat() const {
    if (!d->repeatPart)
        return std::nullopt;
    return std::pair(d->repeatPart->from, d->repeatPart->to);
}

void MediaEngine::Private::endRepeat() {
    repeatPart.reset();
    emit q->repeatEnded();
}

// Without a flush, in the rate of the segment ending; no seek target is kept
// (no flush, so no new preroll tells when it has landed).
void MediaEngine::Private::onSegmentDone(GstMessage* message) {
    if (!rendered || mode == GraphMode::Dvd || !segmentEndsInDone)
        return;
    if (repeatPart) {
        gst_element_seek(playbin(), segmentRate, GST_FORMAT_TIME,
                         GstSeekFlags(GST_SEEK_FLAG_SEGMENT | GST_SEEK_FLAG_ACCURATE),
                         GST_SEEK_TYPE_SET, repeatPart->from * kNanosecondsPerUnit,
                         GST_SEEK_TYPE_SET, repeatPart->to * kNanosecondsPerUnit);
        return;
    }
    // The repeat was cleared during the last turn: on to the end of the file.
    // The stop is set anew (left alone it would stay the part's end), and
    // with it the seek is one: from where the segment stopped alone it would
    // change nothing for the demuxer, which then sends nothing more.
    GstFormat format = GST_FORMAT_TIME;
    gint64 reached = 0;
    gst_message_parse_segment_done(message, &format, &reached);
    segmentEndsInDone = false;
    gst_element_seek(playbin(), segmentRate, GST_FORMAT_TIME, GST_SEEK_FLAG_ACCURATE,
                     GST_SEEK_TYPE_SET, reached, GST_SEEK_TYPE_SET,
                     stopPosition ? *stopPosition * kNanosecondsPerUnit : -1);
}

} // namespace namido::media
