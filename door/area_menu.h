// The area menu: the caller picks a picture area by number.
#pragma once
#include <cstdint>
#include <string>

#include "door/door_config.h"

// The area the menu has chosen; nullptr while no choice is pending.
extern AreaRecord* SelectedArea;

// Position (counting from 2) of the first parameter whose first character
// is not "/", or 0.
int16_t ConfigParamIndex();

// The door configuration's name: the command line's, else LumadexN.ctl for
// node N when it exists, else "Lumadex.ctl".
std::string DoorConfigName();

// Runs the menu until an area is chosen (SelectedArea set) or the caller
// quits (SelectedArea untouched).
void AreaMenu();

// Looks number up in the area list: the last match wins; a negative number
// never matches. False with "Invalid area number" when none matches.
bool SelectArea(int16_t number);

// The area loop: a single area is browsed directly; otherwise the menu.
void RunAreas();
