// The door's version screen.
#pragma once

// Draws the banner and "version 1.03"; waits for nothing.
void ShowVersion();
