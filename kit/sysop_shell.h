// The sysop's drop to the command interpreter.
#pragma once

// Alt-D at the local keyboard. With SysopShellOn: the notice to the caller,
// DoorSysopShell, and the idle count started again. Without it nothing runs
// and the caller hears nothing: the terminal the door was given may be a
// host's relay rather than the sysop's console, so the shell is the
// sysop's only when Lanthorn.Ctl says so (SYSOPSHELL ON) or the sysop
// started a local session. The status line and the session log say why.
void DoorSysopShellKey();

// Runs Hooks.OnSysopShell with the caller's line (outside local mode) and the
// local display handed over to the child, then takes both back and restores
// the local screen and cursor. The caller has been told beforehand (by
// DoorWaitKey); the idle countdown is reloaded there afterwards.
void DoorSysopShell();

// The default OnSysopShell: runs the COMSPEC program (plat::ComspecPath)
// with an empty tail and returns when it ends. When there is no command
// interpreter or it cannot be started, it returns and the session goes on.
void DoorRunComspec();
