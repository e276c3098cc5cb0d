#include "door/door_state.h"

int16_t DisplaySpeed = 250;
bool InsideArchive = false;
