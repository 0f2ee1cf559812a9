// GLib's headers first: they use a name that Qt's headers define as a macro.
#include <gio/gdesktopappinfo.h>

#include "DesktopToolsSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace namido::test {

namespace {

// Longest wait for one tool to finish, one minute, so a hung tool fails its test instead of
// blocking the whole run.
constexpr int kToolLimitMs = 60000;
// The constructor and destructor of PrivateHome both walk this list. A variable that environment()
// changes has to be named here too, or the process itself would keep the user's value while the
// tools see the private one.
const char* const kPrivateVariables[] = {"HOME",
                                         "XDG_DATA_HOME",
                                         "XDG_CONFIG_HOME",
                                         "XDG_CONFIG_DIRS",
                                         "XDG_CURRENT_DESKTOP",
                                         "DESKTOP_SESSION",
                                         "XDG_MENU_PREFIX"};

} // namespace

ToolResult RunTool(const QString& program, const QStringList& arguments,
                   const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    ToolResult result;
    // False from the wait covers both a program that never started and one still running at the
    // limit; a crash ends the wait normally and shows only in exitStatus(). All of them return the
    // untouched result, exit code -1 with both texts empty.
    if (!process.waitForFinished(kToolLimitMs) || process.exitStatus() != QProcess::NormalExit) {
        // Ends a tool that is still running and reaps it before the QProcess is destroyed.
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.exitCode = process.exitCode();
    result.output = QString::fromUtf8(process.readAllStandardOutput());
    result.errors = QString::fromUtf8(process.readAllStandardError());
    return result;
}

QString LaunchWithGLib(const QString& entryPath, const QString& file) {
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(QFile::encodeName(entryPath));
    if (!info)
        return QStringLiteral("GLib did not take the entry");
    // The list owns the one GFile in it. The launch only borrows both, so they are released below
    // whether it succeeded or not.
    GList* files = g_list_append(nullptr, g_file_new_for_path(QFile::encodeName(file)));
    GError* error = nullptr;
    const bool launched = g_app_info_launch(G_APP_INFO(info), files, nullptr, &error);
    g_list_free_full(files, g_object_unref);
    g_object_unref(info);
    QString reason;
    if (!launched)
        reason = error ? QString::fromUtf8(error->message) : QStringLiteral("not launched");
    if (error)
        g_error_free(error);
    return reason;
}

// Searches the PATH of the test process, so a PATH set only in an environment given to RunTool
// plays no part.
QString Missing(const QString& program) {
    if (!QStandardPaths::findExecutable(program).isEmpty())
        return {};
    return program + QStringLiteral(" is not installed (run scripts/setup)");
}

PrivateHome::PrivateHome() : m_saved(QProcessEnvironment::systemEnvironment()) {
    QDir().mkpath(dataHome());
    QDir().mkpath(configHome());
    QDir().mkpath(path(QStringLiteral("config-dirs")));
    // Worked out once, before the loop below starts to change the process environment that
    // environment() reads.
    const QProcessEnvironment mine = environment();
    // Code called inside the test process, such as GLib in LaunchWithGLib, reads these variables
    // directly, so setting them for child processes alone would not be enough.
    for (const char* name : kPrivateVariables) {
        if (mine.contains(QString::fromLatin1(name)))
            qputenv(name, QFile::encodeName(mine.value(QString::fromLatin1(name))));
        else
            qunsetenv(name);
    }
}

PrivateHome::~PrivateHome() {
    // A variable that was unset before is unset again, not left empty. This body runs before
    // m_folder is destroyed, so no variable still points into the folder when it is removed.
    for (const char* name : kPrivateVariables) {
        if (m_saved.contains(QString::fromLatin1(name)))
            qputenv(name, QFile::encodeName(m_saved.value(QString::fromLatin1(name))));
        else
            qunsetenv(name);
    }
}

QProcessEnvironment PrivateHome::environment() const {
    // Starts from the current environment, so PATH and everything else not named below still
    // reaches the tools.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome());
    // The machine's own defaults (/etc/xdg) stay out of the test.
    environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), path(QStringLiteral("config-dirs")));
    for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "XDG_MENU_PREFIX"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

bool PrivateHome::WriteRecorder(const QString& path, const QString& record) {
    QFile script(path);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !script.open(QIODevice::WriteOnly))
        return false;
    // The record path stands in single quotes in the script, where a quote can only be written by
    // closing, escaping and reopening: it's becomes it'\''s.
    QString quoted = record;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    script.write("#!/bin/sh\nfor argument in \"$@\"; do printf '%s\\n' \"$argument\" >> '" +
                 QFile::encodeName(quoted) + "'; done\n");
    return script.setPermissions(script.permissions() | QFileDevice::ExeOwner |
                                 QFileDevice::ExeGroup | QFileDevice::ExeOther);
}

} // namespace namido::test
