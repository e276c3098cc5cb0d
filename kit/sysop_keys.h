// The sysop's function keys handled inside DoorWaitKey: the switch over
// them (the kit's Hooks.OnSysopKey), chat, the system information screen
// and the help screen.
//
// Above the input loop, which reads through it: the loop hands an extended
// local key to Hooks.OnSysopKey, and the screens here wait for keys in that
// loop.
#pragma once

// An extended key from the local keyboard (its scan code), logged when it
// is one of the sysop's: Alt-D the shell (DoorSysopShellKey), Alt-C chat,
// Up and Down two minutes more or fewer, Alt-F the filter, Alt-I the system
// information, Alt-H the help. Returns the key to deliver: 0 when the key
// was the sysop's, else the scan code itself.
int DoorSysopKey(int scan);

// Chat with the caller until ESC from either side: both sides type, the
// caller in yellow and the sysop in light blue (when AnsiColors is set), and
// a word typed past column 75 moves whole to the next line. Reads through
// DoorReadKey, so the time limit, idle timeout and carrier watch go on.
void DoorChat();

// Tells the caller the sysop is busy, shows the session's data on the local
// screen until a local key is pressed, then restores the local screen.
void DoorSystemInfo();

// Tells the caller the sysop is busy, shows the sysop key list on the local
// screen until a local key is pressed, then restores the local screen.
void DoorSysopHelp();
