#pragma once

#include <QStringList>

namespace namido {

class SingleInstance;
class TNamido1Form;

// The running copy's side of the hand-off: paths from second copies join the
// window's open queue, and their requests bring the window to the front.
void ConnectHandOff(SingleInstance& instance, TNamido1Form& form);

// A second copy whose hand-off failed tells the user on its error output,
// naming the files the running copy did not take.
void ReportFailedHandOff(const QStringList& undelivered);

} // namespace namido
