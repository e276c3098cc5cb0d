#include "kit/input.h"

#include <vector>

#include "kit/caller_keys.h"
#include "kit/fossil.h"
#include "kit/key_gate.h"
#include "kit/local_screen.h"
#include "kit/output.h"
#include "kit/session.h"
#include "kit/time_limit.h"
#include "platform/devices.h"
#include "platform/line_signals.h"
#include "platform/pc_keys.h"

bool KeyFromRemote = false;

namespace {

// How often a wait on the local keyboard alone looks at the carrier.
constexpr int kLocalCarrierCheckMs = 250;

KeyGate keyGate;

plat::Keyboard& Keys() { return *plat::Dev().keyboard; }

// The caller's arrows as the control keys the PC program took them for.
int ArrowControl(int scan) {
  switch (scan) {
    case plat::kScanUp: return 5;      // Ctrl-E
    case plat::kScanDown: return 24;   // Ctrl-X
    case plat::kScanRight: return 4;   // Ctrl-D
    case plat::kScanLeft: return 19;   // Ctrl-S
    default: return 0;           // Home, End, PgUp, PgDn, Insert, Delete
  }
}

// The last key DoorReadKey gave came from a cursor sequence, not a typed
// control key.
bool keyFromSequence = false;

// Where a wait takes its keys from: either side, or one alone (the rest of
// a sequence comes from the side that began it).
enum class Side { kEither, kCaller, kLocal };

// Which side gave the last key. When both sides have keys waiting, the
// other side's comes next: each side's keys arrive in their order, and
// neither side can flood the other out.
bool lastFromCaller = false;

bool KeyWaitingOn(Side side) {
  if (side != Side::kLocal && !Session.LocalMode && FossilCharWaiting()) return true;
  return side != Side::kCaller && Keys().KeyPressed();
}

// Sleeps until a key may be waiting on the side or sides named, or the next
// clock second begins (never longer than maxMs when maxMs >= 0).
void SleepForInput(Side side, int maxMs) {
  plat::Present(true);
  // What was written in this pass goes out before the loop sleeps, or the
  // caller would see it only at the next clock second.
  if (!Session.LocalMode) FossilFlush();
  if (KeyWaitingOn(side)) return;
  plat::Clock& clock = *plat::Dev().clock;
  int ms = clock.MsToNextSecond();
  if (maxMs >= 0 && maxMs < ms) ms = maxMs;
  int pending = side == Side::kCaller ? -1 : Keys().PendingTimeoutMs();
  if (pending >= 0 && pending < ms) ms = pending;
  // Keys of the side not waited for stay where they are, and must not
  // wake the sleep over and over.
  int fds[2] = {Session.LocalMode || side == Side::kLocal ? -1 : FossilPollFd(),
                side == Side::kCaller ? -1 : Keys().PollFd()};
  clock.WaitReadable(fds, ms);
  keyGate.Reopen();
}

// The waiting loop under DoorWaitKey: one key from the side or sides named.
// With a deadline (a MonotonicMs, >= 0) it gives up then and returns 0.
uint8_t WaitKeyFrom(Side side, int64_t deadlineMs) {
  plat::Clock& clock = *plat::Dev().clock;
  bool fromCaller = false;
  int key = 0;
  while (key == 0) {
    // A hang-up signal ends a local session the way a lost carrier ends a
    // caller's: the BBS (or the sysop's terminal) has gone.
    if (DoorCarrierGone() || plat::HangupRequested()) Hooks.OnCarrierLost();
    // At most one key a pass, so a key of one side never pushes out the
    // other's.
    auto takeCaller = [&] {
      uint8_t ch;
      if (side == Side::kLocal || Session.LocalMode || !FossilReadChar(ch)) return false;
      key = ch;
      fromCaller = true;
      return true;
    };
    auto takeLocal = [&] {
      if (side == Side::kCaller || !Keys().KeyPressed()) return false;
      key = Keys().ReadKey();
      fromCaller = false;
      if (key == 0 && Keys().KeyPressed()) {
        int scan = Keys().ReadKey();
        key = Hooks.OnSysopKey ? Hooks.OnSysopKey(scan) : scan;
      }
      return true;
    };
    bool took = lastFromCaller ? takeLocal() || takeCaller() : takeCaller() || takeLocal();
    if (took) lastFromCaller = fromCaller;
    if (!took && Session.LocalMode && side != Side::kCaller && Keys().Absent()) {
      // No keyboard and no caller: nobody can answer, so every prompt is
      // answered at once with Enter.
      key = '\r';
    }
    // The time check runs on every pass, a key or not: a caller who types
    // without a pause is still held to the time limit. A key first ends
    // the idle count, so a key in the last idle second still counts.
    if (key != 0) Session.IdleCountdown = Session.IdleTime;
    DoorTimeCheck();
    if (key != 0) break;
    int maxMs = -1;
    if (deadlineMs >= 0) {
      int64_t left = deadlineMs - clock.MonotonicMs();
      if (left <= 0) break;
      maxMs = static_cast<int>(left);
    }
    SleepForInput(side, maxMs);
  }
  KeyFromRemote = fromCaller;
  if (key != 0) Session.IdleCountdown = Session.IdleTime;
  keyGate.Reopen();
  return static_cast<uint8_t>(key);
}

// One side of the key wait, for the reader of what follows an ESC.
class WaitSide : public EscapeSide {
 public:
  explicit WaitSide(Side side) : side_(side) {}
  bool Waiting() override { return KeyWaitingOn(side_); }
  uint8_t Next(int64_t deadlineMs) override { return WaitKeyFrom(side_, deadlineMs); }

 private:
  Side side_;
};

}  // namespace

AfterEscape DoorReadAfterEscape(bool fromCaller) {
  WaitSide side(fromCaller ? Side::kCaller : Side::kLocal);
  return ReadAfterEscape(side, *plat::Dev().clock);
}

void DoorSleepForInput(int maxMs) { SleepForInput(Side::kEither, maxMs); }

void DoorRecheckKeys() { keyGate.Reopen(); }

void DoorMorePrompt() {
  DoorWrite("<More>");
  DoorReadKey();
  DoorWrite("\b\b\b\b\b\b");
  LocalScreen().Write("      \b\b\b\b\b\b");
  plat::Present();
}

void DoorInputReset() {
  KeyFromRemote = false;
  keyFromSequence = false;
  lastFromCaller = false;
  keyGate = KeyGate{};
}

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

uint8_t DoorWaitKey() { return WaitKeyFrom(Side::kEither, -1); }

bool DoorKeyWaiting() {
  if (!keyGate.Open(*plat::Dev().clock)) return false;
  // Every loop that sends and looks for keys between characters passes
  // here: the time limit and the status line's clock go on meanwhile.
  DoorSendingTimeCheck();
  return KeyWaitingOn(Side::kEither);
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
      ch = k1;
      if (k1 == 27) {
        AfterEscape after = DoorReadAfterEscape(KeyFromRemote);
        switch (after.kind) {
          case AfterEscape::Kind::kAlone:
            break;
          case AfterEscape::Kind::kKey:
            // The ESC now, the key after it at the next call (0 when the
            // key after the ESC was one of the sysop's).
            Session.PendingKey = after.key;
            break;
          case AfterEscape::Kind::kSequence:
            // Only the four arrows mean something here.
            ch = ArrowControl(after.scan);
            if (ch != 0) keyFromSequence = true;
            break;
          case AfterEscape::Kind::kUnfinished:
            ch = 0;
            break;
        }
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
