// The sysop's drop to the command interpreter.
#pragma once

// Runs Hooks.OnSysopShell with the caller's line (outside local mode) and the
// local display handed over to the child, then takes both back and restores
// the local screen and cursor. The caller has been told beforehand (by
// DoorWaitKey); the idle countdown is reloaded there afterwards.
void DoorSysopShell();

// The default OnSysopShell: runs the COMSPEC program (plat::ComspecPath)
// with an empty tail and returns when it ends. When there is no command
// interpreter or it cannot be started, it returns and the session goes on.
void DoorRunComspec();
