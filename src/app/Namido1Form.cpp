/*
 * Sets up a bare window: object name, title and size, no controls.
 */
#include "app/Namido1Form.h"

namespace namido {

TNamido1Form::TNamido1Form(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Namido1Form"));
    setWindowTitle(QStringLiteral("ナミド3 日本語版"));
    resize(580, 468);
}

} // namespace namido
