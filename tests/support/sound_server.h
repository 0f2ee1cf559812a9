#pragma once

// A real sound server for tests: a PulseAudio daemon of the test's own with
// a null sink, its socket in a temporary folder, named by PULSE_SERVER for
// as long as the object lives (so the engine plays to it). Its clock is a
// sound card's: it stands still while the pipeline is paused, which the
// system clock of the fake audio sink never does.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace namido::test {

class SoundServer {
public:
    SoundServer();
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    // False when pulseaudio is missing or did not start; problem() says why.
    bool isRunning() const { return problem_.isEmpty(); }
    QString problem() const { return problem_; }
    // The server address, as PULSE_SERVER takes it.
    QString address() const;

private:
    QTemporaryDir folder_;
    QProcess daemon_;
    QString problem_;
    QByteArray previousServer_;
    bool hadServer_ = false;
};

} // namespace namido::test
