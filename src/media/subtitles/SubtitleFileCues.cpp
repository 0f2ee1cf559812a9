#include "media/subtitles/SubtitleFileCues.h"

#include "media/subtitles/SubtitleFormats.h"

namespace namido::media {

namespace {

// A cue without text shows nothing: it is left out (a buffer cannot be made
// of no bytes).
void addCue(TimedSubtitles& timed, GstClockTime start, GstClockTime duration, QByteArray data) {
    if (!data.isEmpty())
        timed.cues.push_back({start, duration, std::move(data)});
}

GstBuffer* bufferOf(const char* data, qsizetype size) {
    return gst_buffer_new_memdup(data, gsize(size));
}

TimedSubtitles scriptCues(const QString& text) {
    const SsaScript script = parseSsaScript(text);
    TimedSubtitles timed;
    GstBuffer* header = bufferOf(script.header.constData(), script.header.size());
    timed.caps.reset(gst_caps_new_simple(script.v4Plus ? "application/x-ass" : "application/x-ssa",
                                         "codec_data", GST_TYPE_BUFFER, header, nullptr));
    gst_buffer_unref(header);
    for (const SsaEvent& event : script.events)
        addCue(timed, GstClockTime(event.startMs) * GST_MSECOND,
               GstClockTime(event.endMs - event.startMs) * GST_MSECOND, event.chunk);
    return timed;
}

// Text cues in Pango markup, as the text renderer takes them.
TimedSubtitles textCues(const QString& text) {
    TimedSubtitles timed;
    timed.caps.reset(gst_caps_from_string("text/x-raw, format=(string)pango-markup"));
    for (TextCue& cue : textSubtitleCues(text))
        addCue(timed, GstClockTime(cue.startNs), GstClockTime(cue.durationNs),
               std::move(cue.markup));
    return timed;
}

} // namespace

TimedSubtitles subtitleFileCues(const QString& text, bool ssaScript) {
    return ssaScript ? scriptCues(text) : textCues(text);
}

} // namespace namido::media
