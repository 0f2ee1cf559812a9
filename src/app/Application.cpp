#include "app/Application.h"

#include <QIcon>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>

// The pictures are compiled into a library: make sure they are registered
// before the first window takes its icon.
static void RegisterPictures() {
    Q_INIT_RESOURCE(namido);
}

namespace namido {

TNamidoApplication::TNamidoApplication(int& argc, char** argv) : QApplication(argc, argv) {
    RegisterPictures();
    setApplicationName(QStringLiteral("namido3"));
    // Every window of the program carries its icon, and task bars and docks
    // match the windows to the program's desktop entry (on Wayland, its app id).
    setWindowIcon(QIcon(QStringLiteral(":/namido3.svg")));
    setDesktopFileName(QStringLiteral("namido3"));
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

// A damaged file makes the media framework report the same failure several
// times in a burst, and a play request on it once more beside its own
// refusal: a text already on screen in a box that is still open is not shown
// in a second one stacked on it.
void ShowErrorBox(const QString& text) {
    static QStringList onScreen;
    if (onScreen.contains(text))
        return;
    onScreen.append(text);
    QMessageBox::critical(QApplication::activeWindow(), QString::fromUtf16(kApplicationTitle),
                          text);
    onScreen.removeOne(text);
}

} // namespace namido
