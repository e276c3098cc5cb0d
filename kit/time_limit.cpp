#include "kit/time_limit.h"

#include <cstdint>

#include "kit/fossil.h"
#include "kit/output.h"
#include "kit/session.h"
#include "kit/status_line.h"
#include "kit/time_left.h"
#include "platform/devices.h"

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

void EndForTime() {
  EndingForTime ending;
  if (Hooks.OnTimeLimit) Hooks.OnTimeLimit();
}

void OncePerSecond(bool countIdle) {
  int second = plat::Dev().clock->Now().second;
  if (second == Session.LastSecond) return;
  Session.LastSecond = static_cast<uint16_t>(second);
  if (countIdle && Session.IdleTime > 0) CountDownIdle();
  if (Session.StatusLineOn) DoorUpdateStatusLine();
  if (DoorMinutesLeft() < Session.MinTime && Session.TimeLimitOn && !timeUp) EndForTime();
}

}  // namespace

void DoorTimeCheck() { OncePerSecond(true); }

void DoorSendingTimeCheck() { OncePerSecond(false); }

void DoorResetIdle() { Session.IdleCountdown = Session.IdleTime; }
