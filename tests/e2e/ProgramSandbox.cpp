/*
 * Gives an end-to-end test a program copy and a session bus that live in temporary folders and end
 * with their objects. Settings and environment changes must come before start(), which hands the
 * environment to the process. The two classes are not linked: the caller puts the bus address into
 * the environment.
 */
#include "ProgramSandbox.h"

#include "fixtures.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

namespace namido::test {

ProgramSandbox::ProgramSandbox() {
    // Any early return leaves m_valid false.
    if (!m_temp.isValid() ||
        !QFile::copy(binaryDir() + QStringLiteral("/src/app/namido3"), program()))
        return;
    QDir(m_temp.path()).mkdir(QStringLiteral("runtime"));
    // The XDG rules want a runtime folder open to its owner alone; mkdir leaves that to the umask.
    QFile::setPermissions(path(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_environment = QProcessEnvironment::systemEnvironment();
    m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
    m_environment.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
    m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
    m_valid = true;
}

// The process must be gone before m_temp, destroyed after this body, removes its folder.
ProgramSandbox::~ProgramSandbox() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    m_process.waitForFinished(5000);
}

QByteArray ProgramSandbox::settings() const {
    QFile file(settingsFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool ProgramSandbox::seedSettings(const QByteArray& text) const {
    QFile file(settingsFile());
    // A short write counts as failure.
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

QProcess& ProgramSandbox::start(const QStringList& arguments) {
    m_process.setProcessEnvironment(m_environment);
    m_process.start(program(), arguments);
    return m_process;
}

PrivateSessionBus::PrivateSessionBus() {
    if (!m_temp.isValid() ||
        QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        return;
    // Without forking the daemon stays our child, so the destructor can kill it. Its printed
    // address is the sign that it started.
    m_daemon.start(
        QStringLiteral("dbus-daemon"),
        {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address"),
         QStringLiteral("--address=unix:path=") + m_temp.filePath(QStringLiteral("bus"))});
    if (QTest::qWaitFor([&] { return m_daemon.canReadLine(); }, 20000))
        m_address = QString::fromUtf8(m_daemon.readLine().trimmed());
}

PrivateSessionBus::~PrivateSessionBus() {
    m_daemon.kill();
    m_daemon.waitForFinished(5000);
}

} // namespace namido::test
