#pragma once

// Whether the desktop session offers a message bus, and doing without one.

namespace namido {

// True when a session bus is announced to this process: by
// $DBUS_SESSION_BUS_ADDRESS, or by the bus socket in $XDG_RUNTIME_DIR that
// libdbus takes without it.
bool SessionBusAnnounced();

// Without an announced bus, a connection to "the session bus" makes libdbus
// start one: it forks this process and runs dbus-launch from the child, which
// in a process that already has threads can hang before it gets there,
// leaving the caller (the window being made) waiting for good. Where no bus is
// announced, this names an address that fails at once instead, for this
// process and the programs it starts: they do without a bus, as they would on
// a desktop without one. Call before any thread is started.
void DoWithoutUnannouncedSessionBus();

} // namespace namido
