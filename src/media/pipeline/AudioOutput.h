#pragma once

// Where the sound goes. autoaudiosink tries every audio output plugin in turn
// (PulseAudio, ALSA, OpenAL, OSS, JACK...) before it settles on a fake sink,
// and on a machine without any sound device each failed try loads a plugin
// and prints its library's errors. So a clocked fake sink is chosen at once
// when there is neither a sound server nor a playback device; otherwise
// autoaudiosink chooses as it always does.

#include <QByteArray>
#include <QString>

namespace namido::media {

// What the process can play to.
struct SoundDevices {
    bool server = false;   // a PulseAudio or PipeWire socket, or PULSE_SERVER
    bool playback = false; // an ALSA playback device (/dev/snd/pcmC*D*p)
};

// The environment and the file system the devices are read from; tests give
// their own.
struct SoundPlaces {
    QByteArray pulseServer; // $PULSE_SERVER
    QString runtimeDir;     // $XDG_RUNTIME_DIR
    QString deviceDir = QStringLiteral("/dev/snd");
    QString systemPulseSocket = QStringLiteral("/run/pulse/native");
    static SoundPlaces ofThisProcess();
};

SoundDevices findSoundDevices(const SoundPlaces& places);

// "autoaudiosink" when there is something to play to, else "fakesink".
const char* audioSinkFactory(const SoundDevices& devices);

} // namespace namido::media
