// The machine the kit runs on: the local console model, its display and
// keyboard, the clock. Tests put fakes in place.
#pragma once
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

namespace plat {

struct Devices {
  Screen* screen;
  Display* display;
  Keyboard* keyboard;
  Clock* clock;
};

Devices& Dev();

// Renders the model when it changed, at most every 15 ms unless forced.
void Present(bool force = false);

}  // namespace plat
