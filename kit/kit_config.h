// The kit configuration file (Lanthorn.Ctl, or its node variant).
#pragma once
#include <string>
#include <string_view>

// The node variant of a name: the character before the first "." replaced
// by the node digit; empty when the name has no such character.
std::string KitConfigVariant(std::string_view name, int node);

// Reads the kit configuration, node variant first; ends the program with
// the kit's messages when neither exists or a value is invalid.
void DoorReadKitConfig(std::string_view name);

// Reports a bad configuration line and ends the program.
[[noreturn]] void DoorConfigError(std::string_view line);
