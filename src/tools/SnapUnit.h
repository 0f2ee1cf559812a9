#pragma once

// The snapshot window: one frame at its native size below a menu bar with the
// single item "名前を付けて保存(&A)...", which saves it as a 32-bit bitmap file.
//
// Each window is a top-level window of its own (its own taskbar entry, no
// transient parent), lives on whatever happens to the medium, frees itself
// when closed, and is destroyed with its owner, the main window. It never
// keeps the program running once the main window has closed.

#include <QImage>
#include <QWidget>

class QAction;
class QLabel;
class QMenuBar;

namespace namido {

class TSnapForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TSnapForm1(QWidget* owner);

    // Shows the picture in Image1; the window fits itself to it.
    void SetPicture(const QImage& picture);
    // The file the save dialog proposes, in the folder it starts in.
    void SetProposedFile(const QString& path) { FProposedFile = path; }
    const QImage& Picture() const { return FPicture; }

    // --- Components, named as designed -------------------------------------
    QLabel* Image1 = nullptr;
    QMenuBar* MainMenu1 = nullptr;
    // The save-as command; the menu bar's only item is this command itself.
    QAction* FileSaveAs1 = nullptr;

    // Writes the picture to the file as a bitmap. A failure throws with the
    // system's text (shown by the program's error box); the window stays.
    void FileSaveAs1Accept(const QString& fileName);

private:
    // Asks for the file name and saves; the dialog is gone before the save
    // (and any error box) begins.
    void FileSaveAs1Execute();
    // The chosen path (default extension bmp, overwriting confirmed); empty
    // when cancelled.
    QString AskFileName();

    QImage FPicture;
    QString FProposedFile;
};

// The name a snapshot is proposed under: the medium's name without its
// extension and the time of the frame in it, as "movie 0-01-05.bmp".
QString SnapshotFileName(const QString& medium, qint64 seconds);

} // namespace namido
