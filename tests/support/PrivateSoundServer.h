#pragma once

// A PulseAudio sound server of the test's own, in a folder of its own, with
// two outputs that play to nothing in real time: "speakers" (the default)
// and "headset". The test process plays to it (PULSE_SERVER) while it lives.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace namido::test {

class PrivateSoundServer {
public:
    PrivateSoundServer();
    ~PrivateSoundServer();
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

    // False when PulseAudio is missing or did not start.
    bool isRunning() const { return m_running; }
    // Runs pactl against this server; true when it succeeded.
    bool control(const QStringList& arguments, QString* output = nullptr) const;
    // Makes an output the default one; streams without an output of their
    // own follow it there, as when a user picks another output.
    bool setDefaultOutput(const QString& name) const;
    // Moves every stream to an output, as a sound applet does.
    bool moveStreamsTo(const QString& name) const;
    // The address clients use.
    QString address() const;

private:
    QTemporaryDir m_folder;
    QProcess m_server;
    QByteArray m_previousAddress;
    bool m_running = false;
};

} // namespace namido::test
