/*
 * Starts a pulseaudio daemon with null sinks in a temporary folder, waits until its socket accepts
 * a connection, and only then points PULSE_SERVER at it. problem_ carries the outcome: each failed
 * step sets it and returns, and the destructor reads it to know whether the environment was
 * changed. Later commands go through control(), which runs one pactl process for each and blocks
 * until it ends.
 */
#include "sound_server.h"

#include <QLocalSocket>
#include <QStandardPaths>
#include <QTest>

#include <csignal>

#include <sys/prctl.h>

namespace namido::test {

namespace {

constexpr int kStartBoundMs = 20000;

// A connection is proof enough that the server listens; it closes again on return.
bool accepts(const QString& socketPath) {
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    return socket.waitForConnected(500);
}

} // namespace

SoundServer::SoundServer(const QStringList& outputs) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (program.isEmpty() || !folder_.isValid()) {
        problem_ = QStringLiteral("pulseaudio is not installed (Debian package pulseaudio)");
        return;
    }
    const QString socket = folder_.filePath(QStringLiteral("native"));
    // Its own home and runtime folder: nothing of the user's session is read
    // or written, and no other server is found.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), folder_.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder_.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       folder_.filePath(QStringLiteral("config")));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    environment.remove(QStringLiteral("DISPLAY"));
    daemon_.setProcessEnvironment(environment);
    daemon_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // It goes with the test, also when the test ends without its destructors.
    daemon_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    QStringList arguments = {QStringLiteral("--daemonize=no"),
                             QStringLiteral("--system=false"),
                             QStringLiteral("--use-pid-file=no"),
                             QStringLiteral("--exit-idle-time=-1"),
                             QStringLiteral("--disable-shm=true"),
                             QStringLiteral("--realtime=false"),
                             QStringLiteral("--high-priority=false"),
                             QStringLiteral("--log-level=error"),
                             QStringLiteral("-n")};
    // Without names there is one null sink under the server's own default name, and no default
    // output is chosen below.
    if (outputs.isEmpty())
        arguments << QStringLiteral("-L") << QStringLiteral("module-null-sink");
    for (const QString& output : outputs)
        arguments << QStringLiteral("-L") << QStringLiteral("module-null-sink sink_name=") + output;
    // Modules load in the order given, so the sinks exist by the time the socket accepts clients.
    arguments << QStringLiteral("-L")
              << QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") + socket;
    daemon_.start(program, arguments);
    // The wait also ends when the daemon dies, so a failed start does not use up the whole bound;
    // the last check tells that end from an accepted connection. qWaitFor processes events, which
    // lets state() notice the exit.
    if (!daemon_.waitForStarted() ||
        !QTest::qWaitFor([&] { return daemon_.state() != QProcess::Running || accepts(socket); },
                         kStartBoundMs) ||
        daemon_.state() != QProcess::Running) {
        problem_ = QStringLiteral("pulseaudio did not start");
        return;
    }
    if (!outputs.isEmpty() && !setDefaultOutput(outputs.first())) {
        problem_ = QStringLiteral("pactl is not installed (Debian package pulseaudio-utils)");
        return;
    }
    // Saved before the variable is overwritten. The flag keeps an unset variable apart from an
    // empty one.
    hadServer_ = qEnvironmentVariableIsSet("PULSE_SERVER");
    previousServer_ = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", address().toLocal8Bit());
}

SoundServer::~SoundServer() {
    // With a problem set, the constructor returned before changing PULSE_SERVER, so there is
    // nothing to put back.
    if (isRunning()) {
        if (hadServer_)
            qputenv("PULSE_SERVER", previousServer_);
        else
            qunsetenv("PULSE_SERVER");
    }
    // Checked apart from isRunning(), because the daemon can be up although choosing the default
    // output failed. It is stopped here, before folder_ removes the folder that holds its socket.
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.terminate();
        if (!daemon_.waitForFinished(5000)) {
            daemon_.kill();
            daemon_.waitForFinished();
        }
    }
}

QString SoundServer::address() const {
    return QStringLiteral("unix:") + folder_.filePath(QStringLiteral("native"));
}

bool SoundServer::control(const QStringList& arguments, QString* output) const {
    QProcess pactl;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Set explicitly, because the constructor calls this before it changes the test's own
    // PULSE_SERVER.
    environment.insert(QStringLiteral("PULSE_SERVER"), address());
    environment.insert(QStringLiteral("HOME"), folder_.path());
    pactl.setProcessEnvironment(environment);
    pactl.start(QStringLiteral("pactl"), arguments);
    if (!pactl.waitForFinished(kStartBoundMs) || pactl.exitStatus() != QProcess::NormalExit)
        return false;
    // Filled even when pactl reports an error by its exit code, but left alone on the return
    // above.
    if (output)
        *output = QString::fromUtf8(pactl.readAllStandardOutput());
    return pactl.exitCode() == 0;
}

bool SoundServer::setDefaultOutput(const QString& name) const {
    return control({QStringLiteral("set-default-sink"), name});
}

bool SoundServer::moveStreamsTo(const QString& name) const {
    QString streams;
    if (!control({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")},
                 &streams))
        return false;
    // A failed move ends the loop, and streams already moved stay on the new output.
    for (const QString& line : streams.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!control(
                {QStringLiteral("move-sink-input"), line.section(QLatin1Char('\t'), 0, 0), name}))
            return false;
    }
    return true;
}

} // namespace namido::test
