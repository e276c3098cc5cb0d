// The kit's start: command line and mode, kit configuration, who is
// calling, the time check and the caller's line.
#pragma once
#include <string_view>

#include "kit/command_line.h"

// Returns only when the session can go on; every failure ends the program.
void DoorStart(std::string_view kitConfigName, int argc, char** argv);
