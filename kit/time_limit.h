// The time limit: the once-per-second check of every key wait and of every
// send that looks for keys (the idle countdown, the status line, the end of
// the session when the caller's minutes are spent). The minutes themselves
// are counted in kit/time_left.
#pragma once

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
