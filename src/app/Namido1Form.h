#pragma once

#include <QWidget>

namespace namido {

// The one main window of the program.
class TNamido1Form : public QWidget {
    Q_OBJECT
public:
    explicit TNamido1Form(QWidget* parent = nullptr);
};

} // namespace namido
