// The sysop's local screen: the console model every local write, the
// interpreter and the sysop's keys draw on (plat::Dev().screen).
#pragma once
#include "platform/devices.h"
#include "platform/screen.h"

inline plat::Screen& LocalScreen() { return *plat::Dev().screen; }
