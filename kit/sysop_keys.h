// The sysop's function keys handled inside DoorWaitKey.
#pragma once

void DoorChat();
void DoorSystemInfo();
void DoorSysopHelp();
