#pragma once

// A real sound server for tests: a PulseAudio daemon of the test's own with
// a null sink, its socket in a temporary folder, named by PULSE_SERVER for
// as long as the object lives (so the engine plays to it). Its clock is a
// sound card's: it stands still while the pipeline is paused, which the
// system clock of the fake audio sink never does. Given names, it has an
// output of each name (null sinks that play in real time), the first the
// default, and moves streams between them as a sound applet does.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace namido::test {

class SoundServer {
public:
    explicit SoundServer(const QStringList& outputs = {});
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    // False when pulseaudio is missing or did not start; problem() says why.
    bool isRunning() const { return problem_.isEmpty(); }
    QString problem() const { return problem_; }
    // The server address, as PULSE_SERVER takes it.
    QString address() const;

    // Runs pactl against this server; true when it succeeded.
    bool control(const QStringList& arguments, QString* output = nullptr) const;
    // Makes an output the default: the next stream plays to it.
    bool setDefaultOutput(const QString& name) const;
    // Moves every stream to an output, as a user choosing it does.
    bool moveStreamsTo(const QString& name) const;

private:
    QTemporaryDir folder_;
    QProcess daemon_;
    QString problem_;
    QByteArray previousServer_;
    bool hadServer_ = false;
};

} // namespace namido::test
