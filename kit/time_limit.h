// The caller's time: minutes left, the once-per-second check and the
// sysop's status line.
#pragma once
#include <cstdint>

struct Elapsed {
  int16_t hours, minutes, seconds;
};
Elapsed DoorElapsed(int h, int m, int s, int startH, int startM, int startS);
int16_t DoorMinutesLeft();
void DoorTimeCheck();
void DoorUpdateStatusLine();
void DoorRedrawStatusLine();
void DoorResetIdle();
