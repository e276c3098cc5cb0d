// The sysop's function keys handled inside DoorWaitKey: chat, the system
// information screen and the help screen.
#pragma once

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
