/*
 * Looks in the environment and the file system for signs of a sound server or an ALSA playback
 * device and turns the two findings into a sink's factory name. Only existence is tested; nothing
 * is opened or connected to.
 */
#include "media/pipeline/AudioOutput.h"

#include <QDir>
#include <QFileInfo>

namespace namido::media {

namespace {

bool isSocket(const QString& path) {
    // QFileInfo calls a socket neither a file nor a folder, but it exists.
    const QFileInfo info(path);
    return info.exists() && !info.isFile() && !info.isDir();
}

bool hasServerSocket(const SoundPlaces& places) {
    if (isSocket(places.systemPulseSocket))
        return true;
    // QDir takes an empty path for the current directory, so without this return a pulse/native
    // under it would count as the server.
    if (places.runtimeDir.isEmpty())
        return false;
    const QDir runtime(places.runtimeDir);
    return isSocket(runtime.filePath(QStringLiteral("pulse/native"))) ||
           isSocket(runtime.filePath(QStringLiteral("pipewire-0")));
}

// Device nodes are no regular files, hence QDir::System in the filter. A missing folder lists
// nothing and gives false.
bool hasPlaybackDevice(const QString& deviceDir) {
    // ALSA names its playback devices pcmC<card>D<device>p.
    return !QDir(deviceDir)
                .entryList({QStringLiteral("pcmC*D*p")}, QDir::System | QDir::Files)
                .isEmpty();
}

} // namespace

SoundPlaces SoundPlaces::ofThisProcess() {
    SoundPlaces places;
    places.pulseServer = qgetenv("PULSE_SERVER");
    places.runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return places;
}

SoundDevices findSoundDevices(const SoundPlaces& places) {
    SoundDevices devices;
    devices.server = !places.pulseServer.isEmpty() || hasServerSocket(places);
    devices.playback = hasPlaybackDevice(places.deviceDir);
    return devices;
}

const char* audioSinkFactory(const SoundDevices& devices) {
    return devices.server || devices.playback ? "autoaudiosink" : "fakesink";
}

} // namespace namido::media
