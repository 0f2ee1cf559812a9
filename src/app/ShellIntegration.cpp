// The player as the desktop's default application for the common video types,
// and the folder of the current medium in the file manager.

#include "app/Namido1Form.h"
#include "platform/FileAssociation.h"
#include "platform/FileManager.h"

#include <QMessageBox>
#include <QPushButton>

#include <stdexcept>

namespace namido {

namespace {

const QString kWarningText = QStringLiteral("この操作を取り消すことは出来ません。\n"
                                            "決して他人のパソコンでやってはいけません。");
const QString kFirstConfirmation = QStringLiteral("以下のファイルに関連づけを行います。\n"
                                                  ".asf .wmv .mpeg .avi\n"
                                                  "その他のファイルは自分でやってください。");
const QString kSecondConfirmation = QStringLiteral("本当に関連づけていいですか？\n"
                                                   "自分の責任でやりますか？");

void ShowWarning(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("警告"), text, QMessageBox::Ok, parent);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.exec();
}

// True only when the user chose Yes; Esc and closing the box mean Cancel.
bool Confirmed(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("確認"), text,
                    QMessageBox::Yes | QMessageBox::Cancel, parent);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("はい(&Y)"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("キャンセル"));
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Yes;
}

} // namespace

void TNamido1Form::ActionRelate1Execute() {
    ShowWarning(this, kWarningText);
    if (!Confirmed(this, kFirstConfirmation) || !Confirmed(this, kSecondConfirmation))
        return;
    const QString failed = AssociateFileTypes(FProgramPath);
    if (!failed.isEmpty())
        throw std::runtime_error(
            QStringLiteral("'%1' の設定に失敗しました").arg(failed).toStdString());
}

void TNamido1Form::ActionParent1Execute() {
    if (FCurrentFile.isEmpty())
        return;
    ShowInFileManager(FCurrentFile);
}

} // namespace namido
