#pragma once

// What the media keys service asks of the player, and what it reads back.
// The player carries every request out through its own commands, so that a
// key on the keyboard, a button of the desktop's sound applet and a button of
// the window all do the same thing.

#include <QString>

namespace namido {

struct MprisStatus {
    enum class Playback { Stopped, Paused, Playing };

    Playback playback = Playback::Stopped;
    bool loop = false;
    double rate = 1.0;
    double minimumRate = 1.0;
    double maximumRate = 1.0;
    double volume = 1.0; // 0..1
    qint64 positionUs = 0;

    // The open medium; an empty path when nothing is open. The track number
    // changes with every medium opened.
    QString path;
    quint64 trackNumber = 0;
    qint64 lengthUs = 0;
    QString title; // the medium's own title, or its file name

    bool canPlay = false;
    bool canPause = false;
    bool canSeek = false;
    bool canGoNext = false;
    bool canGoPrevious = false;
};

class MprisPlayer {
public:
    virtual ~MprisPlayer() = default;

    virtual MprisStatus status() const = 0;

    virtual void raise() = 0;
    virtual void quit() = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void playPause() = 0;
    virtual void stop() = 0;
    virtual void next() = 0;
    virtual void previous() = 0;
    virtual void seekTo(qint64 positionUs) = 0;
    // A local file to open, as the open dialog would.
    virtual void openFile(const QString& path) = 0;
    virtual void setLoop(bool loop) = 0;
    virtual void setRate(double rate) = 0;
    virtual void setVolume(double volume) = 0;
};

} // namespace namido
