#pragma once

// Hears what reaches the engine's sound output: every buffer pushed into the
// element named "audiosink" (the engine's sound output, whichever sink it
// is) is measured as it passes, in the streaming thread, through a GStreamer
// tracer hook, so the engine under test is left exactly as it is built.
//
// The measure is the pitch of a pure tone, from the zero crossings of the
// first channel: the fixtures play a different tone on each audio stream.

#include <QtGlobal>

namespace namido::test {

class AudioTap {
public:
    AudioTap();
    ~AudioTap();
    AudioTap(const AudioTap&) = delete;
    AudioTap& operator=(const AudioTap&) = delete;

    // The tone of the last tenth of a second heard, in Hz; 0 before that
    // much has come (or after forget()).
    double frequency() const;
    // The stream time of the last buffer heard, in nanoseconds; -1 for none.
    qint64 lastTime() const;
    // Starts hearing afresh: what came before no longer counts.
    void forget();
};

// Whether a measured tone is the one expected, within a few per cent.
bool isTone(double measured, double expected);

} // namespace namido::test
