#include "kit/time_left.h"

#include <algorithm>
#include <cstdint>

#include "kit/session.h"
#include "platform/devices.h"

Elapsed DoorElapsed(int h, int m, int s, int startH, int startM, int startS) {
  if (h < startH) h += 24;
  int32_t d = (h * 3600 + m * 60 + s) - (startH * 3600 + startM * 60 + startS);
  Elapsed e{};
  e.hours = static_cast<int16_t>(d >= 3600 ? d / 3600 : 0);
  d -= (d / 3600) * 3600;
  e.minutes = static_cast<int16_t>(d >= 60 ? d / 60 : 0);
  d -= (d / 60) * 60;
  e.seconds = static_cast<int16_t>(d);
  return e;
}

Elapsed DoorElapsedNow() {
  plat::TimeOfDay now = plat::Dev().clock->Now();
  const auto& start = Session.StartTime;
  return DoorElapsed(now.hour, now.minute, now.second, start[0], start[1], start[2]);
}

int16_t DoorMinutesLeft() {
  Elapsed e = DoorElapsedNow();
  // Held within the field, never wrapped: a caller with 32767 minutes whom
  // the sysop gives two more must not be cut off.
  int32_t left = Session.TimeLeft + Session.TimeCredit - (e.hours * 60 + e.minutes);
  return static_cast<int16_t>(left > INT16_MAX ? INT16_MAX : left < INT16_MIN ? INT16_MIN : left);
}

void DoorAddTimeCredit(int minutes) {
  int32_t credit = Session.TimeCredit;
  int32_t wanted = credit + minutes;
  // Bounded by the credit's own field and by the caller's whole minutes.
  int32_t highest = std::min<int32_t>(INT16_MAX, INT16_MAX - Session.TimeLeft);
  int32_t lowest = std::max<int32_t>(INT16_MIN, INT16_MIN - Session.TimeLeft);
  if (wanted > highest) wanted = highest;
  if (wanted < lowest) wanted = lowest;
  // A press never moves the credit the other way (a credit already past a
  // bound, from a TimeLeft that changed, stays where it is).
  if (minutes > 0 && wanted < credit) wanted = credit;
  if (minutes < 0 && wanted > credit) wanted = credit;
  Session.TimeCredit = static_cast<int16_t>(wanted);
}
