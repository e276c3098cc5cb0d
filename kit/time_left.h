// The caller's time as arithmetic: the time elapsed since the session's
// start, the minutes left, and the sysop's credit held at its bounds. It
// reads the clock and the session record and ends nothing.
//
// Apart from the time limit (kit/time_limit), which acts on it: the status
// line's clock, the session log and the sysop's information screen count
// minutes left, and the time limit draws the status line and ends the
// session through the text it shows.
#pragma once
#include <cstdint>

struct Elapsed {
  int16_t hours, minutes, seconds;
};

// Time from start to now (hours, minutes, seconds of the day), allowing one
// wrap over midnight: a now-hour below the start hour counts as the next day.
Elapsed DoorElapsed(int h, int m, int s, int startH, int startM, int startS);

// Elapsed time from Session.StartTime to the clock's time of day.
Elapsed DoorElapsedNow();

// TimeLeft + TimeCredit minus the whole minutes elapsed since StartTime; a
// minute only counts once it is complete.
int16_t DoorMinutesLeft();

// The sysop's Up and Down: minutes more (or, negative, fewer) for the
// caller. The caller's minutes (TimeLeft + TimeCredit) stay within the
// signed 16 bits that DoorMinutesLeft answers in: a change that would pass
// a bound stops at it, so no number of presses wraps the credit round to
// the other side.
void DoorAddTimeCredit(int minutes);
