// Output to both screens: the caller's terminal (ANSI sequences over the
// line) and the sysop's local screen (through the local ANSI interpreter
// when LocalAnsi is set).
#pragma once
#include <cstddef>
#include <string_view>

void DoorWrite(std::string_view text);
void DoorWriteLn(std::string_view text);
// Text of any length to both screens in one piece (a picture's bytes):
// DoorWrite without the bound of a line.
void DoorWriteBlock(std::string_view text);
// DoorWriteBlock of the text's first characters, up to the first one after
// which the local cursor stands on the window's row `row` or below, outside
// any escape sequence: how many were written (all when none does; at least
// one). The caller gets the same bytes as from DoorWriteBlock, one character
// at a time or all at once.
size_t DoorWriteBlockUntilRow(std::string_view text, int row);
void DoorWriteRemote(std::string_view text);
void DoorClearScreen();
void DoorClearEol();
void DoorSetColor(int color);
void DoorSetBackground(int color);
void DoorGotoXY(int column, int row);
// The local screen's colours and cursor. Right after a picture whose local
// copy is still drawn beside the line, these (and DoorWrite's local copy)
// take effect in their turn after it, and the door does not wait.
void DoorLocalColor(int color);
void DoorLocalBackground(int color);
void DoorLocalGotoXY(int column, int row);

// The local screen alone, as plain console text: kit/local_text.
