// The caller's line in the life of a session: opened at the start (with
// the rate and the stall limit the session gives it), released without a
// word around a child program and taken back after it, and closed by the
// program-end handler in the exit chain, which also gives the sysop's
// screen back its 25 lines and its cursor.
//
// Above the line (kit/fossil), which only carries bytes and knows nothing
// of the session's start and end: these steps read the session record,
// speak to the sysop and end the program when no line answers.
#pragma once

// FossilInit, FossilActive, FossilSetBaud at LockedBaud or CallerBaud; on
// failure "Somebody stole the Fossil" and exit code 255.
void FossilOpen();
// At program end, outside local mode and while active: drain, "De-initializing
// fossil." on the local screen, release.
void FossilClose();
// Before a child program: drained and released without a word; the
// connection itself stays, close-on-exec and in its own blocking mode.
void FossilSuspend();
// After the child: FossilOpen again (the same connection is taken back).
void FossilResume();

// The kit's part of the program's end: FossilClose, the 25-line screen back
// when 25EXIT asks for it after 43 lines, the normal cursor. The exit
// procedure installed before it is put back in the chain first.
void DoorExitHandler();
// Installs DoorExitHandler in the exit chain (DoorStart does it).
void DoorInstallExitHandler();
