#pragma once

// Where the subtitles of a file are drawn. playbin hands the subtitle stream
// to a relay (SubtitleRelay.h), which passes it to a renderer (GStreamer's
// subtitleoverlay, which picks the text, SSA/ASS or bitmap renderer for the
// stream) put into the video path only when a subtitle stream comes:
//
// - text and SSA/ASS after the scaler and the colour balance (the knobs
//   change the picture, not the subtitles), just before the sink, in its
//   format: given a frame sink, they hand their text over as pictures drawn
//   for the size the picture is shown at (FrameOverlays.h), sharp at any
//   window size, over a 1080p picture scaled down and over a small one
//   enlarged by the painter alike; without one they blend it in;
// - bitmaps (DVD and Blu-ray subpictures) in front of the scaler: their
//   renderer draws them at the video's own size, so they scale with it.
//
// Both come after the frame grabber of snap mode, so a snapshot has none.
// Without a subtitle stream the path stays exactly as built; emptying the
// graph takes the renderers out again.

#include "media/gst/GstPtr.h"
#include "media/subtitles/SecondSubtitleLine.h"
#include "media/subtitles/SubtitleInputs.h"

#include <memory>
#include <string>

namespace namido::media {

class SubtitleOutput {
public:
    // scaler: the element that scales the picture to the area; textPlace:
    // the element text is drawn in front of (the sink). Both stay in the
    // pipeline.
    SubtitleOutput(GstElement* scaler, GstElement* textPlace);
    ~SubtitleOutput();
    SubtitleOutput(const SubtitleOutput&) = delete;
    SubtitleOutput& operator=(const SubtitleOutput&) = delete;

    // playbin's text sink.
    GstElement* relay() const { return relay_.get(); }
    // The cues of every text stream, as they come to the inputs of playbin's
    // text combiner (watched as they appear).
    SubtitleInputs& inputs() { return inputs_; }
    // The stream of another input of the combiner is shown from its next
    // segment on: the caller makes the combiner pass it on, then flushes
    // where the picture stands. Its cues that run across that place are
    // passed on again (the demuxer does not send them again), and the
    // renderer follows its kind.
    void switchTo(GstPad* input);
    // The second line, at the top of the picture.
    SecondSubtitleLine& secondLine() { return second_; }
    // Subtitles turned off: the stream flows on and nothing is drawn (see
    // setSubtitleRelayHidden); a new file shows them again.
    void setHidden(bool hidden);
    // A subtitle stream reaches a renderer now.
    bool showing() const;
    // Takes the renderers out; only while the pipeline is in the NULL state.
    void reset();

    struct State; // shared with the relay, which may outlive this object

private:
    std::shared_ptr<State> state_;
    ElementPtr relay_;
    SubtitleInputs inputs_;
    SecondSubtitleLine second_;
};

// The point size of subtitle text, for the renderer's font description, that
// makes it a fixed share of the picture's height, or for a picture narrower
// than 4:3 of the height a 4:3 picture of its width has (so that a line holds
// as many letters as there). The text renderer scales its font by the
// picture's width (to 640 pixels), so a wide picture would otherwise get
// larger letters than a narrow one of the same height.
int subtitleFontPoints(int pictureWidth, int pictureHeight);

// The renderers' font description for letters of that size ("Sans Bold 20").
std::string subtitleFontDescription(int points);
// A text renderer follows the picture's size (from a caps event of the
// pictures entering it) with the letters `points` gives for that size.
void fitFontToPicture(GstElement* renderer, GstEvent* capsEvent, int (*points)(int, int));

} // namespace namido::media
