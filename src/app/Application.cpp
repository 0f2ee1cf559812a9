#include "app/Application.h"

#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>

namespace namido {

TNamidoApplication::TNamidoApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("namido3"));
    setAttribute(Qt::AA_DontShowIconsInMenus);
    // The program speaks Japanese whatever the desktop's language: so do Qt's
    // own dialogs and buttons.
    auto* qtTexts = new QTranslator(this);
    if (qtTexts->load(QStringLiteral("qtbase_ja"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(qtTexts);
}

bool TNamidoApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowErrorBox(QString::fromUtf8(error.what()));
    }
    return false;
}

void ShowErrorBox(const QString& text) {
    QMessageBox::critical(QApplication::activeWindow(), QString::fromUtf16(kApplicationTitle),
                          text);
}

} // namespace namido
