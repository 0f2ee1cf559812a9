/*
 * Shows one picture in a window of its own and saves it as a bitmap on command. SetPicture keeps
 * the image and puts a pixmap of it in the label, whose fixed size sets the window's size through
 * the layout. The save command asks for a name and, unless cancelled, writes the kept image rather
 * than the label's pixmap. SnapshotFileName uses none of the window's state.
 */
#include "tools/SnapUnit.h"

#include "tools/BmpFile.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QVBoxLayout>

namespace namido {

TSnapForm1::TSnapForm1(QWidget* owner) : QWidget(nullptr, Qt::Window) {
    // No widget parent: a child window would be transient for the main window
    // and get no taskbar entry of its own.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    // Without a parent, the window is not deleted along with the owner's children, so the owner's
    // destroyed signal does it. With this window as the context, the connection ends if the window
    // goes first, and the lambda never runs on a freed object.
    connect(owner, &QObject::destroyed, this, [this] { delete this; });
    setObjectName(QStringLiteral("SnapForm1"));
    setWindowTitle(QStringLiteral("スナップショット"));
    QFont windowFont(QStringLiteral("ＭＳ Ｐゴシック"));
    windowFont.setPixelSize(12);
    setFont(windowFont);

    FileSaveAs1 = new QAction(QStringLiteral("名前を付けて保存(&A)..."), this);
    FileSaveAs1->setObjectName(QStringLiteral("FileSaveAs1"));
    FileSaveAs1->setToolTip(QStringLiteral("別名で保存"));
    FileSaveAs1->setStatusTip(QStringLiteral("現在のファイルに新しい名前をつけて保存"));
    FileSaveAs1->setProperty("category", QStringLiteral("ファイル"));
    connect(FileSaveAs1, &QAction::triggered, this, &TSnapForm1::FileSaveAs1Execute);

    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    MainMenu1->addAction(FileSaveAs1);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->hide();

    // The window takes exactly the size of its picture below the menu bar and
    // cannot be resized.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(MainMenu1);
    layout->addWidget(Image1, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TSnapForm1::SetPicture(const QImage& picture) {
    FPicture = picture;
    Image1->setPixmap(QPixmap::fromImage(picture));
    Image1->setFixedSize(picture.size());
    Image1->show();
}

void TSnapForm1::FileSaveAs1Execute() {
    const QString fileName = AskFileName();
    if (!fileName.isEmpty())
        FileSaveAs1Accept(fileName);
}

QString TSnapForm1::AskFileName() {
    QFileDialog dialog(this);
    // With no proposed file the dialog keeps its own starting folder and an empty name.
    if (!FProposedFile.isEmpty()) {
        dialog.setDirectory(QFileInfo(FProposedFile).absolutePath());
        dialog.selectFile(QFileInfo(FProposedFile).fileName());
    }
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("bmp"));
    // Matches *.bmp and *.BMP alike.
    dialog.setNameFilter(QStringLiteral("ビットマップファイル (*.bmp)"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

// Only the last extension is dropped, and the hours are not padded. For "movie.mkv" at 3725
// seconds, 3725 / 3600 gives 1, the remaining 125 / 60 gives 02 and 3725 % 60 gives 05: "movie
// 1-02-05.bmp".
QString SnapshotFileName(const QString& medium, qint64 seconds) {
    const auto twoDigits = [](qint64 value) {
        return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
    };
    // No colons: they would not do on a shared or a removable disk.
    return QFileInfo(medium).completeBaseName() + QLatin1Char(' ') +
           QString::number(seconds / 3600) + QLatin1Char('-') + twoDigits(seconds % 3600 / 60) +
           QLatin1Char('-') + twoDigits(seconds % 60) + QStringLiteral(".bmp");
}

void TSnapForm1::FileSaveAs1Accept(const QString& fileName) {
    SaveBmpFileW(fileName, FPicture);
}

} // namespace namido
