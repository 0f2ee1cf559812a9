#pragma once

// The time from a seek to its picture on screen, in the program's engine and
// in the players it is compared with. Each measurement is a child process of
// the bench (pinned like the others) that plays a clip, seeks to each of
// seekTargets() in turn while it plays, and prints one line a seek:
//   seek TARGET-S MS ms at OFFSET-MS ms
// (OFFSET: where the picture shown stands against the target) or
//   seek TARGET-S timeout

#include <QString>

#include <string>
#include <vector>

namespace bench {

// Seconds into a 20 s clip: just before a key frame 10 s in (the longest
// decode from the key frame before), back, near the end, and between.
const std::vector<double>& seekTargets();

// The program's engine and video area (MediaEngine::setPositions, as the
// seek bar and the seek keys call it); the picture is the one painted.
int engineSeeks(int argc, char** argv, const QString& clip);
// playbin with gst-play-1.0's video sink and its accurate seeks (a flushing,
// accurate seek); the picture is the first buffer the X sink gets.
int playbinSeeks(const std::string& clip);
// mpv with --hr-seek=yes through its IPC socket; the picture is its
// playback-restart event (the first frame after the seek is up).
int mpvSeeks(const std::string& clip);

struct SeekTime {
    double target = 0;
    double milliseconds = -1; // -1: the picture never came
};
// The lines a seek child printed.
std::vector<SeekTime> parseSeekTimes(const std::string& output);

} // namespace bench
