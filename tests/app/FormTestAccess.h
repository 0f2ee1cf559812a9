/*
 * Lets a test drive the main window by calling its handlers directly and reading its fields, with
 * no real events needed. FormTestAccess forwards each call to the one window it was built on and
 * keeps no state besides that reference. ErrorBoxWatcher is independent of it: it polls from a
 * timer, so it can answer a box while the code that opened the box is still waiting in a nested
 * event loop.
 */
#pragma once

// What the window tests may see and do beyond the window's public members.

#include "app/Namido1Form.h"
#include "platform/ScreenSaverInhibitor.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace namido {

class FormTestAccess {
public:
    // Only a reference is kept, so the window must outlive every call made through this object.
    explicit FormTestAccess(TNamido1Form& form) : f(form) {}

    // A reference to the window's own list: changes a test makes here are what the window sees
    // next.
    QStringList& pendingFiles() { return f.FPendingFiles; }
    QStringList& history() { return f.FHistory; }
    const QString& currentFile() const { return f.FCurrentFile; }
    const QString& contentInfo() const { return f.FContentInfo; }
    const QString& mediaTypeInfo() const { return f.FMediaTypeInfo; }
    QString hint() const { return f.AppShowHint(); }
    QString timeDisplay() const { return f.TimeDisplayText(); }
    int videoWidth() const { return f.FVideoWidth; }
    int videoHeight() const { return f.FVideoHeight; }
    QRect restoreRect() const {
        return QRect(f.FRestoreLeft, f.FRestoreTop, f.FRestoreWidth, f.FRestoreHeight);
    }
    const QString& settingsPath() const { return f.FSettingsPath; }
    void setFixedDisk(bool fixed) {
        // The answer is captured by value, so it outlasts this call, and it is the same for every
        // path.
        f.FIsFixedDisk = [fixed](const QString&) { return fixed; };
    }
    void setProgramPath(const QString& path) { f.FProgramPath = path; }
    // The desktop session's bus as the test made it.
    void useSessionBus(const QDBusConnection& bus) {
        delete f.FScreenSaver;
        f.FScreenSaver = new ScreenSaverInhibitor(bus, &f);
    }
    void setSettingsPath(const QString& path) { f.FSettingsPath = path; }
    bool closeQuery() { return f.FormCloseQuery(); }
    void loadSettings() { f.LoadSettings(); }
    ProgramStateFile& stateFile() { return f.FState; }
    void loadState() { f.LoadState(); }
    void saveState() { f.SaveState(); }
    // What the window wrote over the picture last.
    const QString& onPictureText() const { return f.FOnPictureText; }

    // Runs the timer's handler at once, whether or not the timer is running, so a test decides
    // when the queue is worked on.
    void openTimerTick() { f.OpenTimer1Timer(); }
    void openMedia(const QString& path) { f.OpenMedia(path); }
    void closeMedia() { f.CloseMedia(); }
    void fileOpenAccept(const QString& path) { f.FileOpen1Accept(path); }
    void dropFiles(const QStringList& paths) { f.WMDropFiles(paths); }
    void copyData(const QString& path) { f.WMCopyData(path); }
    void saveSettings() { f.SaveSettings(); }
    void hist1Click() { f.Hist1Click(); }
    void addToHistory(const QString& path) { f.AddToHistory(path); }
    QString openDialogFilter() const { return f.OpenDialogFilter(); }
    const QImage& idleBitmap() const { return f.FIdleBitmap; }

    unsigned dvdTitle() const { return f.FDvdTitle; }
    unsigned dvdChapter() const { return f.FDvdChapter; }
    int dvdTime() const { return f.FDvdTime; }
    bool dvdSeekPending() const { return f.FDvdSeekPending; }
    void openDvd(const QString& path) { f.OpenDvd(path); }
    void rateKnobChange() { f.TsumamiRate1Change(); }

private:
    TNamido1Form& f;
};

// Closes every error box that shows up while it lives and keeps their texts.
class ErrorBoxWatcher {
public:
    ErrorBoxWatcher() {
        timer_.setInterval(20);
        // Capturing `this` is sound because the timer is a member: its connection ends with the
        // watcher.
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(widget);
                // An accepted box is hidden, so a later tick skips it and its text is kept once.
                if (box && box->isVisible()) {
                    // Title "A" with text "B" is kept as "A|B".
                    texts.append(box->windowTitle() + QLatin1Char('|') + box->text());
                    box->accept();
                }
            }
        });
        timer_.start();
    }
    QStringList texts;

private:
    // Declared after `texts`, so it is destroyed first and cannot fire into a destroyed list.
    QTimer timer_;
};

} // namespace namido
