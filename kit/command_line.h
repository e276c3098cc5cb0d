// The door's command line: the parameters after the program name, as
// DoorStart keeps them for the kit and the door to look at.
#pragma once
#include <string>
#include <string_view>
#include <vector>

// The command line as DoorStart saw it (parameters after the program name).
extern std::vector<std::string> DoorParams;

// True when any parameter, upper-cased, equals text.
bool DoorHasParam(std::string_view text);
