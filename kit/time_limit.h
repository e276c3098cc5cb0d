// The time limit: the once-per-second check of every key wait and of every
// send that looks for keys (the idle countdown, the status line, the end of
// the session when the caller's minutes are spent). The minutes themselves
// are counted in kit/time_left. The endings are the door's hooks
// (OnIdleTimeout, OnTimeLimit): the kit's own end through the text it
// shows, whose page prompts wait for keys in the loop that runs this check,
// so they sit above it (kit/default_hooks).
#pragma once

// The heartbeat of every key wait; does its work at most once per clock
// second: idle countdown (with the warning bell at a third and
// OnIdleTimeout at 0), the status line, and the end of the session when
// fewer than MinTime minutes are left (Hooks.OnTimeLimit).
void DoorTimeCheck();

// The same heartbeat while the door sends (a picture, a text file) and
// looks for keys between characters: the status line and the end of the
// session, but the caller is not idle while being sent to.
void DoorSendingTimeCheck();

// IdleCountdown = IdleTime.
void DoorResetIdle();
