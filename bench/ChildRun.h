#pragma once

// One measured run of a player as a child process: CPU seconds (user +
// system, its own children included), peak RSS, and the time from its start
// to the first picture of the clip on the X screen.

#include <optional>
#include <string>
#include <vector>

namespace bench {

struct ChildSpec {
    std::vector<std::string> command;
    std::vector<std::string> environment; // NAME=value, added to the bench's own
    bool asNobody = false;                // for a player that refuses to run as root
    bool watchScreen = false;             // look for the clip's first picture
    // Ended this long after its first picture (a player that does not end at
    // the end of the clip); without a picture, after the same time from start.
    std::optional<double> endAfterPictureSeconds;
    // The processors it may run on (empty: those of the bench), so that every
    // player of a comparison has the same ones.
    std::vector<int> cores;
};

struct ChildResult {
    bool ok = false; // ended by itself with status 0, or ended by us as asked
    double cpuSeconds = 0;
    double peakRssMb = 0;
    double wallSeconds = 0;
    std::optional<double> firstPictureSeconds; // from the start of the process
    std::string output;                        // its stdout and stderr
};

ChildResult runChild(const ChildSpec& spec);

// The number after "key " in text, or -1.
long long valueAfter(const std::string& text, const std::string& key);

// Processors in taskset's list form ("8-11", "0,1"); empty when malformed.
std::vector<int> parseCoreList(const std::string& text);

// The middle value (the upper one of an even count), or -1 for none.
double median(std::vector<double> values);

} // namespace bench
