/*
 * Starts helper processes for the tests and waits on them by pumping Qt's event loop instead of
 * blocking. Every timed wait goes through PumpUntil: RunPeer waits there for the end of a process,
 * NextLine for a line of its output. ScopedEnv changes this process's own environment, which
 * helpers started afterwards inherit.
 */
#include "PeerSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStandardPaths>

#include <unistd.h>

namespace namido::test {

namespace {

const QString kSetpriv = QStringLiteral("setpriv");
const QStringList kAsNobody = {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                               QStringLiteral("--clear-groups")};

} // namespace

QString PeerPath() {
    return QStringLiteral(INSTANCE_PEER_PATH);
}

bool PumpUntil(const std::function<bool()>& done, int limitMs) {
    const QDeadlineTimer deadline(limitMs);
    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // limit of 0, and work done in the last pump still counts.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void StartPeer(QProcess& process, const QStringList& arguments, bool asNobody) {
    if (asNobody)
        process.start(kSetpriv, kAsNobody + QStringList{PeerPath()} + arguments);
    else
        process.start(PeerPath(), arguments);
}

PeerResult RunPeer(const QStringList& arguments, const QString& workingFolder, bool asNobody) {
    QProcess process;
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    StartPeer(process, arguments, asNobody);
    PeerResult result;
    const bool ended = PumpUntil([&] { return process.state() == QProcess::NotRunning; });
    // A process that outlived the limit is killed and reaped before its output is read; exitCode
    // then stays -1 even though the process has ended.
    if (!ended) {
        process.kill();
        process.waitForFinished();
    }
    result.output = process.readAllStandardOutput();
    result.errors = process.readAllStandardError();
    if (ended && process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    return result;
}

std::optional<QByteArray> NextLine(QProcess& process, int limitMs) {
    // The end of the process also stops the wait, or a helper that dies without printing would
    // cost the whole limit. A complete line it left behind is still returned.
    const bool ready = PumpUntil(
        [&] { return process.canReadLine() || process.state() == QProcess::NotRunning; }, limitMs);
    if (!ready || !process.canReadLine())
        return std::nullopt;
    return process.readLine().trimmed();
}

QString WhyNotAsNobody() {
    if (::geteuid() != 0)
        return QStringLiteral("the tests do not run as root");
    if (QStandardPaths::findExecutable(kSetpriv).isEmpty())
        return QStringLiteral("setpriv (util-linux) is not installed");
    // Run as nobody itself, because the file's own mode is not enough: each folder above it must
    // let that user through too.
    const int reachable =
        QProcess::execute(kSetpriv, kAsNobody + QStringList{QStringLiteral("test"),
                                                            QStringLiteral("-x"), PeerPath()});
    if (reachable != 0)
        return QStringLiteral("user nobody cannot run %1").arg(PeerPath());
    return {};
}

ScopedEnv::ScopedEnv(const char* name, const QByteArray& value) : m_name(name) {
    if (qEnvironmentVariableIsSet(name))
        m_old = qgetenv(name);
    // Null and empty differ here: a null value removes the variable, while "" sets it to an empty
    // string.
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}

ScopedEnv::~ScopedEnv() {
    if (m_old)
        qputenv(m_name, *m_old);
    else
        qunsetenv(m_name);
}

} // namespace namido::test
