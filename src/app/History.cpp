// The thirty most recent files and the history submenu.

#include "app/Namido1Form.h"

#include <QAction>

namespace namido {

void TNamido1Form::ReloadHistory() {}

void TNamido1Form::AddToHistory(const QString&) {}

void TNamido1Form::Hist1Click() {}

void TNamido1Form::H1to10Click(QAction*) {}

} // namespace namido
