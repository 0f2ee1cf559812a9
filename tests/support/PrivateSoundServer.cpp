/*
 * Runs a pulseaudio process with two null sinks in a temporary folder and points the test
 * process's PULSE_SERVER at its socket until destruction. The constructor does the whole start and
 * waits until a pactl command succeeds, which decides isRunning(). Changes of the default output
 * and moves of streams go through control(), which runs pactl once for each command and blocks
 * until it ends.
 */
#include "PrivateSoundServer.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QTest>

namespace namido::test {

namespace {

// Bounds each single wait, so a start, a pactl run and a stop can each take this long.
constexpr int kBoundMs = 20000;

} // namespace

PrivateSoundServer::PrivateSoundServer() : m_previousAddress(qgetenv("PULSE_SERVER")) {
    if (!m_folder.isValid())
        return;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Its own home and runtime folder: no user's configuration, cookie or
    // server is found or touched.
    environment.insert("HOME", m_folder.path());
    environment.insert("XDG_RUNTIME_DIR", m_folder.path());
    environment.insert("XDG_CONFIG_HOME", m_folder.filePath("config"));
    environment.remove("DBUS_SESSION_BUS_ADDRESS");
    environment.remove("DISPLAY");
    m_server.setProcessEnvironment(environment);
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server.setStandardOutputFile(QProcess::nullDevice());
    m_server.start("pulseaudio",
                   {"--daemonize=no", "--exit-idle-time=-1", "--disallow-exit=false",
                    "--disable-shm=true", "-n", "--file=/dev/null", "--log-level=error",
                    "--load=module-native-protocol-unix auth-anonymous=1 socket=" +
                        m_folder.filePath("native"),
                    "--load=module-null-sink sink_name=speakers",
                    "--load=module-null-sink sink_name=headset"});
    if (!m_server.waitForStarted(kBoundMs))
        return;
    qputenv("PULSE_SERVER", address().toUtf8());
    // A started process may not listen yet, so the command is repeated until it succeeds. That one
    // success shows that the socket answers and also makes speakers the default.
    m_running = QTest::qWaitFor(
        [&] {
            return control({"set-default-sink", "speakers"});
        },
        kBoundMs);
}

PrivateSoundServer::~PrivateSoundServer() {
    if (m_previousAddress.isNull())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", m_previousAddress);
    m_server.terminate();
    if (!m_server.waitForFinished(kBoundMs))
        m_server.kill();
    // After kill() this collects the ended process; after a normal end it returns at once.
    m_server.waitForFinished(kBoundMs);
}

QString PrivateSoundServer::address() const {
    return "unix:" + m_folder.filePath("native");
}

bool PrivateSoundServer::control(const QStringList& arguments, QString* output) const {
    QProcess pactl;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PULSE_SERVER", address());
    environment.insert("HOME", m_folder.path());
    pactl.setProcessEnvironment(environment);
    pactl.start("pactl", arguments);
    if (!pactl.waitForFinished(kBoundMs) || pactl.exitStatus() != QProcess::NormalExit)
        return false;
    if (output)
        *output = QString::fromUtf8(pactl.readAllStandardOutput());
    return pactl.exitCode() == 0;
}

bool PrivateSoundServer::setDefaultOutput(const QString& name) const {
    return control({"set-default-sink", name});
}

bool PrivateSoundServer::moveStreamsTo(const QString& name) const {
    QString streams;
    if (!control({"list", "short", "sink-inputs"}, &streams))
        return false;
    // Each line is tab-separated with the stream's index first: from 7, a tab and 0, the 7 is
    // taken. With no streams there are no lines, and the result is true.
    for (const QString& line : streams.split('\n', Qt::SkipEmptyParts)) {
        if (!control({"move-sink-input", line.section('\t', 0, 0), name}))
            return false;
    }
    return true;
}

} // namespace namido::test
