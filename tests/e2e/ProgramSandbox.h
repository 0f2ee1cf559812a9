#pragma once

// The real program, copied into a folder of its own so that its settings
// file is its own, with a desktop session of its own: its own runtime folder
// (the hand-off socket), data and configuration folders.

#include <QProcess>
#include <QRect>
#include <QTemporaryDir>

namespace namido::test {

class ProgramSandbox {
public:
    ProgramSandbox();
    ~ProgramSandbox();
    ProgramSandbox(const ProgramSandbox&) = delete;
    ProgramSandbox& operator=(const ProgramSandbox&) = delete;

    bool isValid() const { return m_valid; }
    QString path(const QString& name) const { return m_temp.filePath(name); }
    QString program() const { return path(QStringLiteral("namido3")); }
    QString settingsFile() const { return path(QStringLiteral("namido3.ini")); }
    QByteArray settings() const;
    // Writes the settings file the program finds at its start.
    bool seedSettings(const QByteArray& text) const;

    // The environment every copy of the program started here gets.
    QProcessEnvironment& environment() { return m_environment; }
    // Starts a copy with these arguments; the sandbox ends it when it ends.
    QProcess& start(const QStringList& arguments);
    QProcess& process() { return m_process; }

private:
    QTemporaryDir m_temp;
    QProcessEnvironment m_environment;
    QProcess m_process;
    bool m_valid = false;
};

// A window manager (openbox) on the test's X screen, which frames, places
// and focuses windows as on a desktop, for as long as it lives.
class WindowManager {
public:
    WindowManager();
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    // False when openbox is missing or did not announce itself.
    bool isRunning() const { return m_running; }

private:
    QProcess m_process;
    bool m_running = false;
};

// Runs xdotool, the X server's stand-in for a person at the keyboard and
// the mouse; its output.
QString Xdo(const QStringList& arguments);
// An X window's property as xprop prints it ("-root" for the root window).
QString WindowProperty(const QString& window, const QString& name);
// An X window's place on the screen and size, its frame left out.
QRect WindowGeometry(const QString& window);

// A session bus of the test's own, for as long as it lives.
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    // Empty when dbus-daemon is missing or did not start.
    QString address() const { return m_address; }

private:
    QTemporaryDir m_temp;
    QProcess m_daemon;
    QString m_address;
};

} // namespace namido::test
