#pragma once

// playbin's text sink. With the native-video flag playsink renders no
// subtitles itself (it has no overlay to put them on), so the subtitle stream
// is handed to this relay, which passes everything on (buffers, events and
// queries both ways) to the subtitle input of a renderer that sits in the
// video path, where the picture already has the size it is shown at.
//
// The relay is no sink: the pipeline's end and its preroll are the video
// sink's, and a subtitle stream can neither hold them up nor end them. It
// answers to the "async" and "sync" properties playsink sets on a text sink,
// and to "ts-offset", which playsink sets from playbin's text-offset: the
// subtitles are shown that many nanoseconds later (earlier when negative),
// the times of the cues it passes on moved by that much. A change reaches the
// renderer with the next cue; a flushing seek applies it to the cue on
// screen at once.
//
// The renderer is found when the stream's kind is known: at the relay's
// activation from the caps upstream offers, else at its first caps event.
// Until then, and when no renderer takes the stream, it is dropped and
// playback goes on. After a seek it passes on again the cues it has kept that
// run across the new place (see SubtitleCues.h). Each cue, of a file's own
// track or of a file beside it, is passed on bounded to what a screen can
// show, at a cost the renderer can bear: an SSA/ASS stream's events by
// SsaGlyphBound.h, a text stream's cues by SubtitleMarkup.h.

#include "media/subtitles/SubtitleCues.h"

#include <gst/gst.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace namido::media {

// Given the relay's source pad and the subtitle stream's caps, links the pad
// to the renderer for them (at once or as soon as the video path lets it),
// or leaves it unlinked; called from a streaming thread at every caps.
using SubtitleTarget = std::function<void(GstPad* relaySrc, const GstCaps* caps)>;

// A new relay (floating reference) that tells `cues` what it passes on;
// GStreamer must be initialised.
GstElement* newSubtitleRelay(SubtitleTarget target, std::shared_ptr<SubtitleCues> cues);

// Another of playbin's text streams to show: its id, caps and the cues it
// has brought (SubtitleInputs.h), which its demuxer will not send again.
struct SubtitleSwitch {
    std::string streamId;
    CapsPtr caps;
    std::vector<BufferPtr> cues;
};

// From any thread: the relay shows that stream from its next segment on
// (the caller then flushes where the picture stands); nothing pending for a
// null switch.
void switchSubtitleRelay(GstElement* relay, std::unique_ptr<SubtitleSwitch> to);

// From any thread: a hidden relay passes the cues' times on as gaps, not the
// cues (it keeps them for a seek all the same), so that nothing is drawn
// while the stream flows on as before. A cue drawn already stays until the
// video flushes (a seek where the picture stands takes it away).
void setSubtitleRelayHidden(GstElement* relay, bool hidden);

} // namespace namido::media
