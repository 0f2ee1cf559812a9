#pragma once

// What the engine keeps of the streams of the open medium (EngineTracks.cpp):
// the list it offers, where each subtitle entry comes from, and what the user
// chose. UI thread only.

#include "media/engine/MediaTracks.h"

#include <atomic>
#include <optional>
#include <set>
#include <vector>

namespace namido::media {

struct TrackState {
    // A subtitle entry of the list: one of playbin's text streams (the
    // medium's own, or the subtitle file it plays), or a subtitle file beside
    // the medium that it does not play now.
    struct SubtitleSource {
        int playStream = -1; // playbin's text stream; -1 for a file not played
        int own = -1;        // its number among the medium's own streams
        QString file;        // the subtitle file; empty for the medium's own
        // The same entry, whatever playbin numbers it now.
        bool sameAs(const SubtitleSource& other) const {
            return own >= 0 ? own == other.own : file == other.file;
        }
    };
    // What the user chose, carried across a render of the same medium again
    // (with another subtitle file).
    struct Choices {
        int audio = -1;
        bool subtitlesOff = false;
        std::optional<SubtitleSource> second;
    };

    MediaStreams streams;
    std::vector<SubtitleSource> subtitleSources; // parallel to streams.subtitles
    bool subtitlesOff = false;                   // the user turned the first line off
    // The second line's entry, by its source (indices move as streams come).
    std::optional<SubtitleSource> second;
    // The audio stream chosen while paused as a preroll was still on its
    // way: switched to once the pipeline has settled (the newest choice of
    // several).
    std::optional<int> queuedAudio;
};

// A DVD's subpicture display, shared with the probe on the way to the
// renderer (EngineDvdTracks.cpp).
struct DvdSubpictureDisplay {
    static constexpr int kNavigator = 0; // as the disc and its navigator set it
    static constexpr int kShown = 1;
    static constexpr int kOff = 2; // what the disc forces only
    std::atomic<int> choice{kNavigator};
    std::atomic<bool> changed{false}; // to be told at the next subpicture
    std::atomic<bool> navigatorShows{false};
};

// What the user chose among a DVD's streams, shared with the probes on the
// navigator's selectors; they live as long as the engine.
struct DvdTrackState {
    std::atomic<bool> audioChosen{false};
    std::atomic<bool> subpictureChosen{false};
    DvdSubpictureDisplay display;
    bool watched = false;          // the display's probe is in place
    std::set<const void*> guarded; // selector inputs with their probe
};

} // namespace namido::media
