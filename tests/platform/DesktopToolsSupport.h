#pragma once

// The desktop's own tools (desktop-file-validate, xdg-mime, GLib's launcher)
// judge what the association writes, in a private home whose XDG folders
// belong to the test.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace namido::test {

struct ToolResult {
    int exitCode = -1; // -1: missing, crashed or did not end in time
    QString output;
    QString errors;
};

// Runs `program` to its end with `environment`.
ToolResult
RunTool(const QString& program, const QStringList& arguments,
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// Starts the desktop entry at `entryPath` the way a GLib-based file manager
// does for a double click on `file`. Empty when the launch was accepted, else
// GLib's reason.
QString LaunchWithGLib(const QString& entryPath, const QString& file);

// Why a test that needs `program` cannot run; empty when it is installed.
QString Missing(const QString& program);

// A private home: HOME, XDG_DATA_HOME and XDG_CONFIG_HOME point into a
// temporary folder for this process (and the tools it runs) while it lives,
// with no desktop named, so the tools take the generic freedesktop.org path.
class PrivateHome {
public:
    PrivateHome();
    ~PrivateHome();
    PrivateHome(const PrivateHome&) = delete;
    PrivateHome& operator=(const PrivateHome&) = delete;

    QString path(const QString& relative) const { return m_folder.filePath(relative); }
    QString dataHome() const { return path(QStringLiteral("home/.local/share")); }
    QString configHome() const { return path(QStringLiteral("home/.config")); }
    QProcessEnvironment environment() const;

    // An executable shell script at `path` that appends each argument it gets,
    // one a line, to `record`.
    static bool WriteRecorder(const QString& path, const QString& record);

private:
    QTemporaryDir m_folder;
    QProcessEnvironment m_saved;
};

} // namespace namido::test
