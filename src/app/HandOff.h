#pragma once

namespace namido {

class SingleInstance;
class TNamido1Form;

// The running copy's side of the hand-off: paths from second copies join the
// window's open queue, and their requests bring the window to the front.
void ConnectHandOff(SingleInstance& instance, TNamido1Form& form);

} // namespace namido
