// The private modes a picture changes on the caller's terminal (ESC [ ? 3
// 3 h for bright backgrounds, ESC [ ? 2 5 l to hide the cursor, ESC [ ? 1 0
// 0 0 h for mouse reports ...), followed on every byte the door sends, so
// that the door can leave the terminal after a picture as it found it. A
// mode never seen is taken at the terminal's start value: set for autowrap
// (7), autorepeat (8) and the visible cursor (25), reset for every other.
// (A scroll region is the local interpreter's business too: the picture
// display ends it on both screens.)
#pragma once
#include <string>
#include <string_view>

// Step 2 of the caller's stream: looks at the bytes, changes nothing.
void CallerModesWatch(std::string_view text);
// A picture begins: the modes as they stand now are what it must leave.
void CallerModesMark();
// The sequences that set back every mode the picture changed since the
// mark; with keepLooks, bright backgrounds (33) stay until a later call
// (the picture keeps its colours until its prompt is answered).
std::string CallerModesUndo(bool keepLooks);
// A new call: nothing is known of the terminal.
void CallerModesReset();
