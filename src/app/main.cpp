#include "app/Namido1Form.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("namido3"));
    QApplication::setApplicationDisplayName(QStringLiteral("ナミド3"));
    namido::TNamido1Form form;
    form.show();
    return QApplication::exec();
}
