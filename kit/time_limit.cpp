#include "kit/time_limit.h"

#include <algorithm>
#include <cstdint>

#include "kit/fossil.h"
#include "kit/output.h"
#include "kit/session.h"
#include "kit/session_log.h"
#include "kit/show_file.h"
#include "kit/video.h"
#include "platform/devices.h"
#include "platform/files/exit_chain.h"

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

namespace {

void CountDownIdle() {
  DoorSession& s = Session;
  --s.IdleCountdown;
  // Compared as a real number: with an IdleTime that is not a multiple of
  // three no countdown value equals a third of it, and no bell is given.
  if (s.IdleCountdown * 3 == s.IdleTime) {
    DoorWrite("\a");
    // The input loop sleeps right after this check; the bell must not wait
    // in the transmit buffer for the next pass.
    if (!s.LocalMode) FossilFlush();
  }
  if (s.IdleCountdown == 0) Hooks.OnIdleTimeout();
}

// Set while the session ends for its time: the closing text is itself
// shown through the loops that run the check, and must not start the end
// again inside itself.
bool timeUp = false;

struct EndingForTime {
  EndingForTime() { timeUp = true; }
  ~EndingForTime() { timeUp = false; }
};

[[noreturn]] void TimeLimitExceeded() {
  EndingForTime ending;
  DoorLogEndReason("time limit");
  CursorNormal();
  if (!Session.TimeOutFile.empty()) {
    DoorShowFile(Session.TimeOutFile);
  } else {
    DoorWriteLn("\a\a");
    DoorWriteLn("(*** Time limit exceeded ***)");
  }
  DoorWriteLn("");
  plat::Halt(0);
}

void OncePerSecond(bool countIdle) {
  int second = plat::Dev().clock->Now().second;
  if (second == Session.LastSecond) return;
  Session.LastSecond = static_cast<uint16_t>(second);
  if (countIdle && Session.IdleTime > 0) CountDownIdle();
  if (Session.StatusLineOn) DoorUpdateStatusLine();
  if (DoorMinutesLeft() < Session.MinTime && Session.TimeLimitOn && !timeUp) TimeLimitExceeded();
}

}  // namespace

void DoorTimeCheck() { OncePerSecond(true); }

void DoorSendingTimeCheck() { OncePerSecond(false); }

void DoorResetIdle() { Session.IdleCountdown = Session.IdleTime; }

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
