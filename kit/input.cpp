#include "kit/input.h"

#include <vector>

#include "kit/caller_keys.h"
#include "kit/fossil.h"
#include "kit/key_gate.h"
#include "kit/output.h"
#include "kit/session.h"
#include "kit/session_log.h"
#include "kit/sysop_keys.h"
#include "kit/sysop_shell.h"
#include "kit/time_limit.h"
#include "kit/video.h"
#include "platform/devices.h"
#include "platform/exit_chain.h"
#include "platform/line_signals.h"

bool KeyFromRemote = false;

namespace {

plat::ExitProc previousExitProc = nullptr;

// How often a wait on the local keyboard alone looks at the carrier.
constexpr int kLocalCarrierCheckMs = 250;

KeyGate keyGate;

plat::Keyboard& Keys() { return *plat::Dev().keyboard; }

// The sysop's keys inside the waiting loop; returns the key to deliver
// (0 when the key was the sysop's).
int SysopKey(int scan) {
  DoorLogSysopKey(scan);
  switch (scan) {
    case 32:  // Alt-D
      DoorSysopShellKey();
      return 0;
    case 46:  // Alt-C
      DoorChat();
      return 0;
    case 72:  // cursor up
      DoorAddTimeCredit(2);
      return 0;
    case 80:  // cursor down
      DoorAddTimeCredit(-2);
      return 0;
    case 33:  // Alt-F
      Session.FilterOn = !Session.FilterOn;
      return 0;
    case 23:  // Alt-I
      DoorSystemInfo();
      return 0;
    case 35:  // Alt-H
      DoorSysopHelp();
      return 0;
    default:
      return scan;
  }
}

// The caller's arrows as the control keys the PC program took them for.
int ArrowControl(int scan) {
  switch (scan) {
    case kScanUp: return 5;      // Ctrl-E
    case kScanDown: return 24;   // Ctrl-X
    case kScanRight: return 4;   // Ctrl-D
    case kScanLeft: return 19;   // Ctrl-S
    default: return 0;           // Home, End, PgUp, PgDn, Insert, Delete
  }
}

// The last key DoorReadKey gave came from a cursor sequence, not a typed
// control key.
bool keyFromSequence = false;

}  // namespace

void DoorSleepForInput(int maxMs) {
  plat::Present(true);
  // What was written in this pass goes out before the loop sleeps, or the
  // caller would see it only at the next clock second.
  if (!Session.LocalMode) FossilFlush();
  if (!Session.LocalMode && FossilCharWaiting()) return;
  if (Keys().KeyPressed()) return;
  plat::Clock& clock = *plat::Dev().clock;
  int ms = clock.MsToNextSecond();
  if (maxMs >= 0 && maxMs < ms) ms = maxMs;
  int pending = Keys().PendingTimeoutMs();
  if (pending >= 0 && pending < ms) ms = pending;
  int fds[2] = {Session.LocalMode ? -1 : FossilPollFd(), Keys().PollFd()};
  clock.WaitReadable(fds, ms);
  keyGate.Reopen();
}

void DoorRecheckKeys() { keyGate.Reopen(); }

int DoorLocalKey() {
  plat::Keyboard& keys = Keys();
  plat::Clock& clock = *plat::Dev().clock;
  plat::Present(true);
  if (keys.Absent()) return '\r';
  while (!keys.KeyPressed()) {
    // The keyboard can go while it is waited for (the last spy left): then
    // nobody is there to press the key.
    if (keys.Absent()) return '\r';
    // Nobody may be left to wait for: a caller who hangs up while the sysop
    // reads a local screen ends the session as at any prompt. The carrier
    // test reads the line ahead without taking the caller's keys.
    if (DoorCarrierGone() || plat::HangupRequested()) Hooks.OnCarrierLost();
    int fds[1] = {keys.PollFd()};
    int ms = keys.PendingTimeoutMs();
    clock.WaitReadable(fds, ms >= 0 && ms < kLocalCarrierCheckMs ? ms : kLocalCarrierCheckMs);
    plat::Present(true);
  }
  return keys.ReadKey();
}

uint8_t DoorWaitKey() {
  KeyFromRemote = false;
  int key = 0;
  while (key == 0) {
    // A hang-up signal ends a local session the way a lost carrier ends a
    // caller's: the BBS (or the sysop's terminal) has gone.
    if (DoorCarrierGone() || plat::HangupRequested()) Hooks.OnCarrierLost();
    if (!Session.LocalMode) {
      uint8_t ch;
      if (FossilReadChar(ch)) {
        key = ch;
        KeyFromRemote = true;
      }
    }
    if (Keys().KeyPressed()) {
      key = Keys().ReadKey();
      KeyFromRemote = false;
      if (key == 0 && Keys().KeyPressed()) key = SysopKey(Keys().ReadKey());
    } else if (key == 0 && Session.LocalMode && Keys().Absent()) {
      // No keyboard and no caller: nobody can answer, so every prompt is
      // answered at once with Enter.
      key = '\r';
    }
    // The time check runs on every pass, a key or not: a caller who types
    // without a pause is still held to the time limit. A key first ends
    // the idle count, so a key in the last idle second still counts.
    if (key != 0) Session.IdleCountdown = Session.IdleTime;
    DoorTimeCheck();
    if (key == 0) DoorSleepForInput(-1);
  }
  Session.IdleCountdown = Session.IdleTime;
  keyGate.Reopen();
  return static_cast<uint8_t>(key);
}

bool DoorKeyWaiting() {
  if (!keyGate.Open(*plat::Dev().clock)) return false;
  // Every loop that sends and looks for keys between characters passes
  // here: the time limit and the status line's clock go on meanwhile.
  DoorSendingTimeCheck();
  if (!Session.LocalMode && FossilCharWaiting()) return true;
  return Keys().KeyPressed();
}

uint8_t DoorReadKey() {
  keyFromSequence = false;
  for (;;) {
    int ch = 0;
    if (Session.PendingKey != 0) {
      ch = Session.PendingKey;
      Session.PendingKey = 0;
    } else {
      int k1 = DoorWaitKey();
      plat::Dev().clock->Delay(20);
      if (k1 == 27 && DoorKeyWaiting()) {
        int k2 = DoorWaitKey();
        CallerKeySequence sequence;
        CallerKeySequence::Step step = sequence.Feed(static_cast<uint8_t>(k2));
        if (step == CallerKeySequence::Step::kNotASequence) {
          ch = 27;
          Session.PendingKey = static_cast<uint8_t>(k2);
        } else {
          // Read whole, so that no byte of it (the "~" of ESC [ 5 ~) is
          // taken for a key; only the four arrows mean something here.
          while (step == CallerKeySequence::Step::kMore) step = sequence.Feed(DoorWaitKey());
          ch = ArrowControl(sequence.Scan());
          if (ch != 0) keyFromSequence = true;
        }
      } else {
        ch = k1;
      }
    }
    if (ch != 0 && ch != 1) return static_cast<uint8_t>(ch);
  }
}

namespace {

bool InFilterSet(uint8_t ch) {
  return (ch >= 1 && ch <= 7) || ch == 10 || ch == 11 || ch == 12 || (ch >= 14 && ch <= 31) ||
         ch >= 127;
}

}  // namespace

uint8_t DoorReadFilteredKey() {
  uint8_t ch = DoorReadKey();
  return InFilterSet(ch) ? '.' : ch;
}

std::string DoorNextStacked() {
  std::string& t = Session.TypeAhead;
  size_t semi = t.find(';');
  std::string result = t.substr(0, semi);
  std::string rest = semi == std::string::npos ? std::string() : t.substr(semi + 1);
  t = Bounded(rest, kTypeAheadBound);
  return result;
}

std::string DoorReadLine() {
  Session.LineCount = 1;
  std::string s = DoorNextStacked();
  if (!s.empty()) {
    DoorWrite(s);
  } else {
    for (;;) {
      // Today's terminals send DEL (127) for the backspace key; a caller
      // must be able to erase with it, so it edits as backspace does.
      uint8_t ch = DoorReadKey();
      // A line has no cursor to move: an arrow is no character of it.
      if (keyFromSequence) continue;
      if (ch == 127) ch = '\b';
      if (InFilterSet(ch)) ch = '.';
      if (ch == '\r') break;
      if (ch == '\b') {
        if (!s.empty()) {
          s.pop_back();
          DoorWrite("\b \b");
        }
        continue;
      }
      if (s.size() < 255) s += static_cast<char>(ch);
      DoorWrite(std::string_view(reinterpret_cast<const char*>(&ch), 1));
    }
    if (s.find(';') != std::string::npos && Session.TypeAheadAllowed) {
      Session.TypeAhead = Bounded(s, kTypeAheadBound);
      s = DoorNextStacked();
    }
  }
  DoorWriteLn("");
  return s;
}

bool DoorCarrierOk() { return Session.LocalMode || FossilCarrier(); }
bool DoorCarrierGone() { return !Session.LocalMode && !FossilCarrier(); }

void DoorExitHandler() {
  plat::ExitProcedure = previousExitProc;
  FossilClose();
  if (Session.Restore25OnExit && Session.Lines43) Video25Lines();
  CursorNormal();
}

void DoorInstallExitHandler() {
  previousExitProc = plat::ExitProcedure;
  plat::ExitProcedure = DoorExitHandler;
}
