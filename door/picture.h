// Picture display: one art file sent character by character to the caller
// and the local screen, with speed control for animations on the local
// screen and the stop and end prompts.
#pragma once
#include <cstdint>
#include <string_view>

// Length of one step of the local speed delay, in microseconds. At the
// start-up speed of 250 steps an animated picture gets 1 ms per character
// locally: about the pace of a 9600-baud line.
constexpr int kSpeedStepMicros = 4;

// Shows the file at path (a DOS or host name). Returns the upper-cased key
// that ended the display: the key read at the end prompt, "Q" when the
// caller stopped the picture, "A" when the caller aborted a slide show
// (slideShow true), a blank when the file could not be opened (nothing is
// shown then; opened, when given, tells the two blanks apart).
uint8_t ShowPicture(std::string_view path, bool slideShow, bool* opened = nullptr);

// Writes blanks until the local cursor reaches column 80, then puts the
// local cursor alone back where it was on the row: clears the rest of a
// prompt row without clearing the row first.
void PadToEndOfRow();

// Waits steps of the speed delay (none for 0 or less). The steps are
// counted across calls and slept in whole milliseconds, so many short
// waits add up to their real total.
void SpeedDelay(int steps);

// Waits ms for the emulated line's next slice (see LinePace), the screens
// shown and the line flushed first; a key ends the wait early unless the
// picture stands inside an escape sequence.
void PaceWait(int ms);

// True when, after a character, the local cursor at (x, y) jumped away from
// (lastColumn, lastRow) like an animation: back on the row or ahead by more
// than one column, or up or down by more than one row. Going on at the next
// column, or to column 1, counts as the normal flow of text.
bool CursorJumped(int x, int y, int lastColumn, int lastRow);
