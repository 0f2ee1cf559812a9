#pragma once

// A second subtitle line, drawn at the top of the picture while the first
// stays at the bottom (a learner reads Japanese and English together), with
// letters of its own size.
//
// It is drawn by a text renderer of its own (textoverlay), put in front of
// the conversion for the sink as the first line's is, when a second line is
// first asked for. Its text is not a stream of its own: playbin passes only
// one text stream on, so the second line's cues come from where they are
// kept as they reach the combiner (SubtitleInputs.h), or from a subtitle
// file read whole. Each picture that passes the renderer gets the text of
// its own time, set on the renderer just before it, in the video's thread.
// Text only: a stream of pictures has no text to show here.

#include "media/gst/GstPtr.h"
#include "media/subtitles/SubtitleInputs.h"

#include <QString>

#include <memory>
#include <vector>

namespace namido::media {

// A cue of the second line: its times in the medium and its text as Pango
// markup.
struct TimedText {
    GstClockTime start = 0;
    GstClockTime end = 0;
    QString markup;
};

class SecondSubtitleLine {
public:
    // textPlace: the element the renderer is put in front of; inputs: where
    // the cues of the medium's own streams are kept.
    SecondSubtitleLine(GstElement* textPlace, SubtitleInputs& inputs);
    ~SecondSubtitleLine();
    SecondSubtitleLine(const SecondSubtitleLine&) = delete;
    SecondSubtitleLine& operator=(const SecondSubtitleLine&) = delete;

    // Shows the cues of a stream of the combiner's input, or those given
    // (a subtitle file's), from the next picture on; the caller has a paused
    // picture drawn again. The renderer goes in when the video path lets it
    // (at once, or at the next flush).
    void showInput(GstPad* input);
    void showCues(std::vector<TimedText> cues);
    void hide();
    bool shown() const;
    // The subtitle delay (later when positive), in nanoseconds: the second
    // line keeps time with the first.
    void setDelay(gint64 delay);
    // A new medium: nothing shown, the renderer out (NULL state only).
    void reset();

    struct State; // shared with the renderer's probe

private:
    void show();
    std::shared_ptr<State> state_;
};

// The cues of a subtitle file for the second line; none when it cannot be
// read or holds none. GStreamer must be initialised.
std::vector<TimedText> secondLineCuesOfFile(const QString& path);

// The point size of the second line's letters, for a picture of this size:
// a little smaller than the first line's, which it must not crowd.
int secondLineFontPoints(int pictureWidth, int pictureHeight);

} // namespace namido::media
