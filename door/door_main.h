// The door's main program: start-up in its order, the areas, the end.
#pragma once

// Runs the visit; returns the exit code (every path ends with 0).
int DoorMain(int argc, char** argv);
