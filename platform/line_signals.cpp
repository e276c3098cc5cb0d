#include "platform/line_signals.h"

#include <signal.h>

#include <cstring>

namespace plat {
namespace {

volatile sig_atomic_t hangup = 0;
bool installed = false;

void OnHangup(int) { hangup = 1; }

}  // namespace

void InstallLineSignals() {
  if (installed) return;
  installed = true;
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = OnHangup;
  sigaction(SIGHUP, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sa.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &sa, nullptr);
}

bool HangupRequested() { return hangup != 0; }

void ClearHangup() { hangup = 0; }

}  // namespace plat
