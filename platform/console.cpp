#include "platform/console.h"

#include <unistd.h>

#include <cstdio>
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

// Takes the terminal only when something is first shown, so a door whose
// caller turns out to be on standard input/output never draws there.
class LazyTtyDisplay : public Display {
 public:
  void Show(const Screen& s) override { Real().Show(s); }
  void Suspend() override {
    if (display) display->Suspend();
  }
  void Resume() override {
    if (display) display->Resume();
  }
  void Beep() override { Real().Beep(); }
  void Close(const Screen& s) override {
    if (display) display->Close(s);
  }

 private:
  Display& Real() {
    if (!display) display = OpenTtyDisplay();
    return *display;
  }
};

LazyTtyDisplay lazyDisplay;

}  // namespace

void OpenLocalConsole() {
  const char* want = std::getenv("LUMADEX_DISPLAY");
  bool tty = StdioIsTerminal() && !(want && std::strcmp(want, "none") == 0);
  Devices& d = Dev();
  if (tty) {
    keyboard = OpenTtyKeyboard();
    d.display = &lazyDisplay;
    d.keyboard = keyboard.get();
  } else {
    d.display = &noDisplay;
    d.keyboard = &noKeyboard;
  }
  d.screen->onBell = [] { Dev().display->Beep(); };
}

void HeadlessConsole() {
  Devices& d = Dev();
  if (display) display->Suspend();  // no closing print: the line owns standard output now
  d.display = &noDisplay;
  d.keyboard = &noKeyboard;
  display.reset();
  keyboard.reset();
}

void ReportToStderrWhenHeadless(const std::string& line) {
  if (Dev().display == &lazyDisplay && isatty(STDERR_FILENO)) return;
  std::fprintf(stderr, "%s\n", line.c_str());
}

void CloseLocalConsole() {
  Devices& d = Dev();
  d.display->Close(*d.screen);
}

void SuspendLocalConsole() { Dev().display->Suspend(); }
void ResumeLocalConsole() { Dev().display->Resume(); }

}  // namespace plat
