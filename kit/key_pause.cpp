#include "kit/key_pause.h"

#include <cstdint>

#include "kit/fossil.h"
#include "kit/input.h"
#include "kit/session.h"
#include "kit/time_limit.h"
#include "platform/devices.h"
#include "platform/line_signals.h"

bool DoorPauseForKey(int ms) {
  plat::Devices& dev = plat::Dev();
  if (Session.LocalMode && dev.keyboard->Absent()) return false;
  const int64_t end = dev.clock->MonotonicMs() + ms;
  while (!DoorKeyWaiting()) {
    if (DoorCarrierGone() || plat::HangupRequested()) Hooks.OnCarrierLost();
    DoorTimeCheck();
    int64_t left = end - dev.clock->MonotonicMs();
    if (left <= 0) return false;
    DoorSleepForInput(static_cast<int>(left));
  }
  DoorReadKey();
  return true;
}
