// The caller's time: minutes left, the once-per-second check and the
// sysop's status line.
#pragma once
#include <cstdint>

#include "kit/status_line.h"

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

// The heartbeat of every key wait; does its work at most once per clock
// second: idle countdown (with the warning bell at a third and
// OnIdleTimeout at 0), the status line, and the end of the session when
// fewer than MinTime minutes are left (exit code 0, through plat::Halt).
void DoorTimeCheck();

// The same heartbeat while the door sends (a picture, a text file) and
// looks for keys between characters: the status line and the end of the
// session, but the caller is not idle while being sent to.
void DoorSendingTimeCheck();

// IdleCountdown = IdleTime.
void DoorResetIdle();

// The sysop's Up and Down: minutes more (or, negative, fewer) for the
// caller. The caller's minutes (TimeLeft + TimeCredit) stay within the
// signed 16 bits that DoorMinutesLeft answers in: a change that would pass
// a bound stops at it, so no number of presses wraps the credit round to
// the other side.
void DoorAddTimeCredit(int minutes);
