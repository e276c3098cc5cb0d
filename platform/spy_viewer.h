// lumadex --spy: the sysop's console of a door that runs headless. Draws
// the door's local screen live on this terminal (through the tty display)
// and passes the sysop's keys to the door as if typed at its console.
#pragma once
#include <string>

#include "platform/pc_keys.h"

namespace plat {

// Alt-X leaves the spy; the session goes on.
constexpr int kSpyLeaveScan = kScanAltX;

// The socket a --spy argument names: a node number (that node's door of
// the current folder), or a socket's path. Empty, with the reason, when
// the current folder cannot be looked at.
std::string SpyTarget(const std::string& argument, std::string& error);

// Watches the door at the socket named by argument until the sysop
// leaves (0) or the door ends (0); 1 when there is no door to watch, the
// place is refused, or there is no terminal to draw on. A spy talks only
// to a door of the spy folder's owner, and that owner is this user for a
// node number: whoever runs the spy, root too.
int RunSpy(const std::string& argument);

}  // namespace plat
