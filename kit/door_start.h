// The kit's start: command line and mode, kit configuration, who is
// calling, the time check and the caller's line.
#pragma once
#include <string>
#include <string_view>
#include <vector>

// The command line as DoorStart saw it (parameters after the program name).
extern std::vector<std::string> DoorParams;

// Returns only when the session can go on; every failure ends the program.
void DoorStart(std::string_view kitConfigName, int argc, char** argv);

// True when any parameter, upper-cased, equals text.
bool DoorHasParam(std::string_view text);
