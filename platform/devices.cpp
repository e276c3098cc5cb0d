#include "platform/devices.h"

namespace plat {
namespace {

Screen defaultScreen;
NoDisplay noDisplay;
NoKeyboard noKeyboard;

uint64_t shownVersion = ~0ull;
int64_t shownAt = -1000;

}  // namespace

Devices& DevicesRecord() {
  static Devices devices{&defaultScreen, &noDisplay, &noKeyboard, &SystemClock()};
  return devices;
}

void Present(bool force) {
  Devices& d = Dev();
  // The clock first: looking at the model waits for a picture drawn
  // beside the line, which a call between two shows need not do.
  int64_t now = d.clock->MonotonicMs();
  if (!force && now - shownAt < 15) return;
  if (!d.display->Watched()) return;
  if (d.screen->Version() == shownVersion) return;
  d.display->Show(*d.screen);
  shownVersion = d.screen->Version();
  shownAt = now;
}

void PresentLater() { shownAt = Dev().clock->MonotonicMs(); }

void PresentAfresh() {
  shownVersion = ~0ull;
  shownAt = -1000;
}

}  // namespace plat
