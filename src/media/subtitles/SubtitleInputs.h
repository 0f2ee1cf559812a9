#pragma once

// The cues of every subtitle stream of a medium, kept as they come to the
// inputs of playbin's text combiner (its input-selector), whichever of them
// it passes on. playbin decodes every stream up to that combiner and drops
// what it does not pass on; a pad probe on each input keeps a reference to
// each cue before that.
//
// What is kept serves where the combiner's choice alone cannot: a stream
// chosen while the medium plays has brought its cues already (a Matroska
// track's cue that runs across the place where the picture is now came
// long before it), and the second subtitle line shows a stream the combiner
// does not pass on at all.
//
// Thread-safe: the inputs' streaming threads keep, the video's thread and the
// UI thread read. Times are the medium's (stream time).

#include "media/gst/GstPtr.h"
#include "media/subtitles/SubtitleCues.h"

#include <QString>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace namido::media {

class SubtitleInputs {
public:
    SubtitleInputs();
    ~SubtitleInputs();
    SubtitleInputs(const SubtitleInputs&) = delete;
    SubtitleInputs& operator=(const SubtitleInputs&) = delete;

    // Keeps what comes to this input from now on; an input watched already
    // is left as it is.
    void watch(GstPad* input);

    // What an input has brought, for the relay to pass on in its place.
    struct Stream {
        std::string streamId;
        CapsPtr caps;
        std::vector<BufferPtr> cues; // new references, in time order
    };
    Stream streamOf(GstPad* input) const;

    // The cues of an input shown at a time, as Pango markup, one line per
    // cue in time order; empty when none is (or it is of pictures).
    QString markupAt(GstPad* input, GstClockTime streamTime) const;

    // Waits, at most `bound`, until what comes to the input has reached a
    // time since its last flush (a picture just after a seek waits for the
    // cue of its time); at once for an input not watched.
    void waitUntilArrived(GstPad* input, GstClockTime streamTime,
                          std::chrono::milliseconds bound) const;

    // A new medium: nothing kept, no input watched.
    void clear();

    struct Shared; // with the probes, which may outlive this object

private:
    std::shared_ptr<Shared> shared_;
};

// The text of a cue as Pango markup for a text renderer of our own: Pango
// markup as it is, plain text escaped, the text of an SSA/ASS event without
// its override tags ("\N" a new line); empty for caps of pictures or of no
// text kind known.
QString cueMarkup(const GstCaps* caps, const QByteArray& data);

} // namespace namido::media
