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

// The one Devices record (defined with the defaults in devices.cpp).
Devices& DevicesRecord();
// Inline, so the many calls per character of output cost one load.
inline Devices& Dev() {
  static Devices& devices = DevicesRecord();
  return devices;
}

// Renders the model when it changed, at most every 15 ms unless forced.
void Present(bool force = false);
// The next unforced render waits a full interval from now: a screen about
// to be drawn over at once (the clear screen before a picture) is not
// rendered on its own. A forced render (the door waiting for a key) still
// shows everything.
void PresentLater();
// Forgets what was rendered last: the next render shows the model whatever
// its version, at once. For another screen, display or clock put in place
// (a test's fakes), whose versions and times say nothing of the last ones.
void PresentAfresh();

}  // namespace plat
