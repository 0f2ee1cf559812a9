// The choice of the audio output: a sound server or a playback device means
// autoaudiosink as always; neither means a clocked fake sink at once, without
// trying (and loading) every audio output plugin.
#include "EngineWaits.h"
#include "fixtures.h"

#include "media/engine/MediaEngine.h"
#include "media/pipeline/AudioOutput.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <memory>

namespace namido::media {
namespace {

// A real listening Unix socket at path, as a sound server makes it.
class ListeningSocket {
public:
    explicit ListeningSocket(const QString& path) {
        QDir().mkpath(QFileInfo(path).path());
        fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        std::strncpy(address.sun_path, name.constData(), sizeof address.sun_path - 1);
        bound_ = fd_ >= 0 &&
                 bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 listen(fd_, 1) == 0;
    }
    ~ListeningSocket() {
        if (fd_ >= 0)
            close(fd_);
    }
    bool bound() const { return bound_; }

private:
    int fd_ = -1;
    bool bound_ = false;
};

void makeFile(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

struct Case {
    const char* what;
    const char* pulseServer;
    const char* socketInRuntime; // a listening socket made there
    const char* fileInRuntime;   // a plain file made there
    const char* deviceFile;      // made in the device folder
    const char* expected;
};

class ChooseAudioOutput : public ::testing::TestWithParam<Case> {};

TEST_P(ChooseAudioOutput, FromTheSoundDevicesThere) {
    const Case& c = GetParam();
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    SoundPlaces places;
    places.pulseServer = c.pulseServer;
    places.runtimeDir = temp.filePath("runtime");
    places.deviceDir = temp.filePath("snd");
    places.systemPulseSocket = temp.filePath("run/pulse/native");
    QDir().mkpath(places.runtimeDir);
    QDir().mkpath(places.deviceDir);
    std::unique_ptr<ListeningSocket> server;
    if (*c.socketInRuntime) {
        server = std::make_unique<ListeningSocket>(temp.filePath("runtime/") + c.socketInRuntime);
        ASSERT_TRUE(server->bound());
    }
    if (*c.fileInRuntime)
        makeFile(temp.filePath("runtime/") + c.fileInRuntime);
    if (*c.deviceFile)
        makeFile(temp.filePath("snd/") + c.deviceFile);
    EXPECT_STREQ(audioSinkFactory(findSoundDevices(places)), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Places, ChooseAudioOutput,
    ::testing::Values(Case{"nothing", "", "", "", "", "fakesink"},
                      Case{"PULSE_SERVER", "tcp:localhost", "", "", "", "autoaudiosink"},
                      Case{"a PulseAudio socket", "", "pulse/native", "", "", "autoaudiosink"},
                      Case{"a PipeWire socket", "", "pipewire-0", "", "", "autoaudiosink"},
                      Case{"a plain file is no server", "", "", "pulse/native", "", "fakesink"},
                      Case{"an ALSA playback device", "", "", "", "pcmC0D0p", "autoaudiosink"},
                      Case{"a capture device only", "", "", "", "pcmC0D0c", "fakesink"},
                      Case{"a mixer only", "", "", "", "controlC0", "fakesink"}));

TEST(ChooseAudioOutput, TheSystemWideSocket) {
    QTemporaryDir temp;
    SoundPlaces places;
    places.deviceDir = temp.filePath("snd");
    places.systemPulseSocket = temp.filePath("run/pulse/native");
    ListeningSocket server(places.systemPulseSocket);
    ASSERT_TRUE(server.bound());
    EXPECT_STREQ(audioSinkFactory(findSoundDevices(places)), "autoaudiosink");
}

// Everything written to the process's stderr while it lives.
class StderrCapture {
public:
    StderrCapture() {
        saved_ = dup(STDERR_FILENO);
        file_.open();
        dup2(file_.handle(), STDERR_FILENO);
    }
    ~StderrCapture() { restore(); }
    QByteArray text() {
        restore();
        file_.seek(0);
        return file_.readAll();
    }

private:
    void restore() {
        if (saved_ < 0)
            return;
        fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
    }
    QTemporaryFile file_;
    int saved_ = -1;
};

// On a machine without sound (this one, in the tests) a file plays to the
// fake sink in real time, and no audio library complains on stderr.
TEST(AudioWithoutSoundDevice, PlaysInRealTimeWithoutErrorsOnStderr) {
    if (std::strcmp(audioSinkFactory(findSoundDevices(SoundPlaces::ofThisProcess())), "fakesink") !=
        0)
        GTEST_SKIP() << "this machine has a sound device";
    StderrCapture capture;
    MediaEngine engine;
    engine.setActive(true);
    engine.renderFile(test::fixture(QStringLiteral("tone.wav"))); // 2 s, audio only
    EXPECT_FALSE(engine.filterNames().contains(QStringLiteral("Auto audio sink")));
    QSignalSpy complete(&engine, &MediaEngine::graphComplete);
    QElapsedTimer played;
    played.start();
    engine.run();
    ASSERT_TRUE(test::waitForSignal(complete));
    EXPECT_GE(played.elapsed(), 1500) << "the fake sink must keep the clock";
    engine.setActive(false);
    const QByteArray errors = capture.text();
    EXPECT_FALSE(errors.contains("ALSA")) << errors.toStdString();
    EXPECT_FALSE(errors.contains("AL lib")) << errors.toStdString();
}

} // namespace
} // namespace namido::media
