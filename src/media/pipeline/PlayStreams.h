#pragma once

// The audio and text streams playbin offers, read from the inputs of its
// stream combiners (one input-selector per kind), and the choice among them.
//
// What a stream is comes from what has reached its input: the tags of the
// stream itself (language, title), its stream-start flags (the container's
// default), its caps (channels of decoded audio) and the caps it had before it
// was decoded, read upstream along the pads it came through (the codec). All
// of it is there once the stream has prerolled; until then an input may say
// less.

#include "media/gst/GstPtr.h"

#include <QString>

#include <vector>

namespace namido::media {

enum class PlayKind { Audio, Text };

struct PlayStream {
    QString language;       // the stream's language code as tagged; empty when none
    QString title;          // the stream's own title
    QString codec;          // short name ("AAC", "ASS", "VobSub"); empty when unknown
    int channels = 0;       // decoded audio; 0 when unknown
    bool isDefault = false; // the container marks it as the one to play
    bool bitmap = false;    // subtitles drawn from pictures
};

// playbin's streams of a kind, in its own numbering.
std::vector<PlayStream> playStreams(GstElement* playbin, PlayKind kind);

// What an input of a stream combiner (or of any selector) carries, read from
// the pads the stream came through, up to where it was demuxed.
PlayStream describeStreamAt(GstPad* input, PlayKind kind);

// The combiner's input of playbin's stream `index`; null when there is none.
PadPtr playStreamInput(GstElement* playbin, PlayKind kind, int index);
// playbin's stream whose input the combiner passes on now; -1 when none.
int activePlayStream(GstElement* playbin, PlayKind kind);
// Makes a stream the one the combiner passes on, set on the combiner itself
// (which tells playbin of its choice): before data flows, playbin's own
// switch ("current-audio", "current-text") does nothing, since it expects a
// stream already chosen and flowing; and a text stream chosen later needs
// more than its switch (SubtitleOutput::switchTo).
void passPlayStream(GstElement* playbin, PlayKind kind, int index);
// Flushes what comes after the combiner of a kind. A stream's thread may
// wait downstream (playsink's synchroniser holds an ended stream until
// every stream has ended; a paused renderer holds a cue), and once the
// combiner passes another stream on, a flush from upstream (a seek) no
// longer reaches that far along the old stream's way: it would stop at the
// combiner and wait for that thread for ever. A seek follows (the flush ends
// the segment).
void flushAfterCombiner(GstElement* playbin, PlayKind kind);

// playbin's audio combiner (an input-selector) decides which input it passes
// on and then pushes without holding its lock. Switched, the thread of the
// stream left behind may still be pushing: its caps may come after the new
// stream's, and then the new stream's buffers go on under the old one's
// caps (a mono stream read as stereo: the converter behind reads a second
// plane its buffers lack), and one of its buffers may come after the new
// stream's caps. Where the combiner's output enters the sink, under that
// pad's stream lock and so in order with the caps, each buffer goes on under
// the caps of the stream passed on now, sent again when the last ones sent
// are another's, and a buffer whose audio layout is not theirs is dropped.
// Once per graph (again does nothing), after the render, when the combiner
// is linked.
void keepAudioInStepAfterCombiner(GstElement* playbin);

// The short name of a stream's caps as it came before decoding; empty for
// caps of no kind named here.
QString codecName(const GstCaps* caps);

} // namespace namido::media
