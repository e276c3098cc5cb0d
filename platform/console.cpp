#include "platform/console.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/devices.h"
#include "platform/tty.h"

namespace plat {
namespace {

std::unique_ptr<Display> display;
std::unique_ptr<Keyboard> keyboard;
NoDisplay noDisplay;
NoKeyboard noKeyboard;

// The terminal is the sysop's only once the program says so (a caller may
// turn out to be on it): until then nothing is drawn, and it is taken when
// something is first shown after that.
bool claimed = false;

class LazyTtyDisplay : public Display {
 public:
  void Show(const Screen& s) override {
    if (claimed) Real().Show(s);
  }
  void Suspend() override {
    if (display) display->Suspend();
  }
  void Resume() override {
    if (display) display->Resume();
  }
  void Beep() override {
    if (claimed) Real().Beep();
  }
  // A door that ends before it knows where its caller is (a missing
  // configuration, an unreadable drop file) leaves its reason readable on
  // the terminal it was started on.
  void Close(const Screen& s) override {
    if (!claimed && !display) Real();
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

void ClaimLocalConsole() { claimed = true; }

void HeadlessConsole() {
  Devices& d = Dev();
  if (display) display->Suspend();  // no closing print: the line owns standard output now
  d.display = &noDisplay;
  d.keyboard = &noKeyboard;
  display.reset();
  keyboard.reset();
}

namespace {

// Standard error is the sysop's (a log file, a terminal), not the caller's
// stream: a BBS that puts the caller on a pty often gives the door the same
// pty as standard error too.
bool StderrIsOwn() {
  struct stat out {}, err {};
  if (fstat(STDERR_FILENO, &err) != 0) return false;
  if (fstat(STDOUT_FILENO, &out) != 0) return true;
  return out.st_dev != err.st_dev || out.st_ino != err.st_ino;
}

bool Headless() { return Dev().display != &lazyDisplay; }

std::vector<std::string> endReports;

}  // namespace

void ReportToStderrWhenHeadless(const std::string& line) {
  if (!Headless() && isatty(STDERR_FILENO)) return;
  if (Headless() && !StderrIsOwn()) return;
  std::fprintf(stderr, "%s\n", line.c_str());
}

void ReportToStderrAtEnd(const std::string& line) { endReports.push_back(line); }

void CloseLocalConsole() {
  Devices& d = Dev();
  d.display->Close(*d.screen);
  // A caller's stream is never written to; the sysop's terminal is free
  // again now, below the last local screen.
  if (Headless() && !StderrIsOwn()) return;
  if (Headless()) {
    // With no terminal the last local screen (a start-up refusal, a fatal
    // message) goes to standard error, so a door run by a BBS leaves its
    // reason in the BBS's log.
    const Screen& s = *d.screen;
    int last = 0;
    for (int y = 1; y <= s.Lines(); ++y)
      if (!s.RowText(y).empty()) last = y;
    for (int y = 1; y <= last; ++y) std::fprintf(stderr, "%s\n", s.RowUtf8(y).c_str());
  }
  for (const std::string& line : endReports) std::fprintf(stderr, "%s\n", line.c_str());
  endReports.clear();
}

void SuspendLocalConsole() { Dev().display->Suspend(); }
void ResumeLocalConsole() { Dev().display->Resume(); }

}  // namespace plat
