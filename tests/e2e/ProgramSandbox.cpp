/*
 * Gives tests a private place to run the program, with outside processes doing the desktop's part.
 * The classes start what they need in the constructor and record success in a flag or address, so
 * callers check that before going on. Their destructors end the child process and wait for it
 * while the temporary folder, if there is one, still exists. The free functions each run one X
 * tool to its end and return what it printed, so a tool that failed shows up only as empty or -1
 * values.
 */
#include "ProgramSandbox.h"

#include "fixtures.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

namespace namido::test {

ProgramSandbox::ProgramSandbox() {
    if (!m_temp.isValid() ||
        !QFile::copy(binaryDir() + QStringLiteral("/src/app/namido3"), program()))
        return;
    QDir(m_temp.path()).mkdir(QStringLiteral("runtime"));
    // The XDG base directory specification wants the runtime folder open to its owner alone (mode
    // 0700).
    QFile::setPermissions(path(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Starts from the test's own environment, so DISPLAY and PATH carry over and only the three
    // XDG folders are replaced.
    m_environment = QProcessEnvironment::systemEnvironment();
    m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
    m_environment.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
    m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
    m_valid = true;
}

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
    // Opening for writing empties the file first, so the text replaces earlier settings; a short
    // write counts as failure.
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

QProcess& ProgramSandbox::start(const QStringList& arguments) {
    // The environment is taken at each start, so later changes to it don't reach a running copy.
    // There is one QProcess: while it runs, a second start is refused and the first copy is
    // returned.
    m_process.setProcessEnvironment(m_environment);
    m_process.start(program(), arguments);
    return m_process;
}

namespace {

constexpr int kBoundMs = 20000;

} // namespace

WindowManager::WindowManager() {
    m_process.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!m_process.waitForStarted(kBoundMs))
        return;
    // It announces itself on a window of its own; one that has just ended
    // may leave its announcement behind for a moment.
    m_running = QTest::qWaitFor(
        [] {
            // For output ending in "window id # 0x400003" this yields "0x400003"; without a "#" it
            // is empty and the wait goes on.
            const QString check =
                WindowProperty(QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK"))
                    .section('#', 1)
                    .trimmed();
            return !check.isEmpty() && WindowProperty(check, QStringLiteral("_NET_WM_NAME"))
                                           .contains(QStringLiteral("Openbox"));
        },
        kBoundMs);
}

WindowManager::~WindowManager() {
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    m_process.waitForFinished(5000);
}

QString Xdo(const QStringList& arguments) {
    QProcess xdo;
    xdo.start(QStringLiteral("xdotool"), arguments);
    xdo.waitForFinished(kBoundMs);
    return QString::fromUtf8(xdo.readAllStandardOutput()).trimmed();
}

QString WindowProperty(const QString& window, const QString& name) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), window == QLatin1String("-root")
                                             ? QStringList{window, name}
                                             : QStringList{QStringLiteral("-id"), window, name});
    xprop.waitForFinished(kBoundMs);
    return QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
}

QRect WindowGeometry(const QString& window) {
    QProcess info;
    info.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    info.waitForFinished(kBoundMs);
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    // Reads the number after a label up to the line's end: "Width: 640" gives 640, a missing label
    // -1.
    auto field = [&](const QString& name) {
        const qsizetype at = text.indexOf(name);
        return at < 0 ? -1 : text.mid(at + name.size()).section('\n', 0, 0).trimmed().toInt();
    };
    return QRect(field(QStringLiteral("Absolute upper-left X:")),
                 field(QStringLiteral("Absolute upper-left Y:")), field(QStringLiteral("Width:")),
                 field(QStringLiteral("Height:")));
}

PrivateSessionBus::PrivateSessionBus() {
    if (!m_temp.isValid() ||
        QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        return;
    // With --nofork the daemon stays this QProcess's own child, so the destructor's kill reaches
    // it.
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
