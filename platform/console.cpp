#include "platform/console.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/devices.h"
#include "platform/tty.h"

namespace plat {
namespace {

std::unique_ptr<Display> display;
std::unique_ptr<Keyboard> keyboard;
NoDisplay noDisplay;
NoKeyboard noKeyboard;

}  // namespace

void OpenLocalConsole() {
  const char* want = std::getenv("LUMADEX_DISPLAY");
  bool tty = StdioIsTerminal() && !(want && std::strcmp(want, "none") == 0);
  Devices& d = Dev();
  if (tty) {
    display = OpenTtyDisplay();
    keyboard = OpenTtyKeyboard();
    d.display = display.get();
    d.keyboard = keyboard.get();
  } else {
    d.display = &noDisplay;
    d.keyboard = &noKeyboard;
  }
  d.screen->onBell = [] { Dev().display->Beep(); };
}

void HeadlessConsole() {
  Devices& d = Dev();
  if (display) display->Suspend();
  d.display = &noDisplay;
  d.keyboard = &noKeyboard;
  display.reset();
  keyboard.reset();
}

void CloseLocalConsole() {
  Devices& d = Dev();
  d.display->Close(*d.screen);
}

void SuspendLocalConsole() { Dev().display->Suspend(); }
void ResumeLocalConsole() { Dev().display->Resume(); }

}  // namespace plat
