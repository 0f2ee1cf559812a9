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

#include <memory>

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
    // A subtitle stream reaches a renderer now.
    bool showing() const;
    // Takes the renderers out; only while the pipeline is in the NULL state.
    void reset();

    struct State; // shared with the relay, which may outlive this object

private:
    std::shared_ptr<State> state_;
    ElementPtr relay_;
};

// The point size of subtitle text, for the renderer's font description, that
// makes it a fixed share of the picture's height, or for a picture narrower
// than 4:3 of the height a 4:3 picture of its width has (so that a line holds
// as many letters as there). The text renderer scales its font by the
// picture's width (to 640 pixels), so a wide picture would otherwise get
// larger letters than a narrow one of the same height.
int subtitleFontPoints(int pictureWidth, int pictureHeight);

} // namespace namido::media
