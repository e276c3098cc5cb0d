#include "kit/input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "kit/fossil.h"
#include "kit/output.h"
#include "kit/session.h"
#include "kit/time_left.h"
#include "kit/time_limit.h"
#include "platform/files/exit_chain.h"
#include "platform/line_signals.h"
#include "tests/fakes/fakes.h"
#include "tests/fakes/sysop_terminal.h"
#include "tests/fakes/timed_fakes.h"

namespace {

class InputTest : public fakes::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    UseLine();
  }
};

TEST_F(InputTest, CallerCursorKeysBecomeControlCodes) {
  line->Feed("\x1b[A\x1b[B\x1b[C\x1b[D");
  EXPECT_EQ(DoorReadKey(), 5);
  EXPECT_EQ(DoorReadKey(), 24);
  EXPECT_EQ(DoorReadKey(), 4);
  EXPECT_EQ(DoorReadKey(), 19);
}

// An arrow is the same key at the key wait whichever side presses it and in
// whichever form its terminal sends it: the caller's comes back as its
// control code, the sysop's (from the local terminal, through the
// platform's decoder) acts as the sysop's Up or Down or arrives as the
// character of its scan code.
TEST_F(InputTest, AnArrowIsTheSameKeyFromTheCallerAndTheSysop) {
  struct {
    const char* name;
    char final;
    uint8_t callerKey;
    int sysopCredit;   // what the sysop's key does to the time credit
    uint8_t sysopKey;  // what the key wait gives for it; 0: nothing, a sysop key
  } arrows[] = {
      {"Up", 'A', 5, 2, 0},
      {"Down", 'B', 24, -2, 0},
      {"Right", 'C', 4, 0, 'M'},
      {"Left", 'D', 19, 0, 'K'},
  };
  const char* forms[] = {"\x1b[", "\x1bO", "\x1b[1;5", "\x1b[1"};  // ANSI, application, modified, counted
  for (const auto& a : arrows) {
    for (const char* form : forms) {
      std::string sent = std::string(form) + a.final;
      SCOPED_TRACE(std::string(a.name) + " as ESC " + sent.substr(1));
      line->Feed(sent);
      EXPECT_EQ(DoorReadKey(), a.callerKey);

      Session.TimeCredit = 0;
      for (int code : fakes::SysopTerminalCodes(sent)) keyboard.Press(code);
      keyboard.Type("z");
      if (a.sysopKey != 0) {
        EXPECT_EQ(DoorReadKey(), a.sysopKey);
      }
      EXPECT_EQ(DoorReadKey(), 'z');
      EXPECT_EQ(Session.TimeCredit, a.sysopCredit);
      EXPECT_FALSE(DoorKeyWaiting());
    }
  }
}

TEST_F(InputTest, CursorAndPageKeysAreNoCharactersOfALine) {
  struct {
    std::string sent;
    const char* line;
  } cases[] = {
      {"\x1b[A1\r", "1"},                       // Up then 1 at the area menu
      {"1\x1b[D\x1b[C\x1b[B2\r", "12"},
      {"\x1bOA\x1bOD3\r", "3"},                 // application cursor keys
      {"\x1b[5~\x1b[6~\x1b[1~\x1b[4~4\r", "4"},  // PgUp PgDn Home End (VT220, PuTTY)
      {"\x1b[2~\x1b[3~5\r", "5"},               // Insert, Delete
      {"\x1b[F\x1bOF\x1bOH\x1b[H6\r", "6"},      // xterm's End and Home
      {"\x1b[V\x1b[U7\r", "7"},                 // the BBS terminals' PgUp, PgDn
      {"\x1b[1;5A\x1b[5;2~8\r", "8"},           // with modifiers
  };
  for (const auto& c : cases) {
    line->Feed(c.sent);
    line->TakeSent();
    EXPECT_EQ(DoorReadLine(), c.line) << c.sent.substr(1);
    EXPECT_EQ(line->TakeSent(), std::string(c.line) + "\r\n") << c.sent.substr(1);
  }
}

TEST_F(InputTest, SequencesAreReadWhole) {
  // Nothing of a page key or a function key is left behind as a key.
  line->Feed("\x1b[5~a\x1b[6~b\x1b[2~c\x1b[3~d\x1b[15~e\x1b[Vf\x1bOFg\x1b[Ah");
  for (char k : std::string("abcdefg")) EXPECT_EQ(DoorReadKey(), k);
  EXPECT_EQ(DoorReadKey(), 5);  // Up, as Ctrl-E
  EXPECT_EQ(DoorReadKey(), 'h');
}

TEST_F(InputTest, EscapeHandling) {
  line->Feed("\x1bx");
  EXPECT_EQ(DoorReadKey(), 27);
  EXPECT_EQ(Session.PendingKey, 'x');
  EXPECT_FALSE(DoorKeyWaiting());  // the pending key is not "waiting"
  EXPECT_EQ(DoorReadKey(), 'x');
  // A sequence that is not a cursor key is dropped whole.
  line->Feed("\x1b[2Jz");
  EXPECT_EQ(DoorReadKey(), 'z');
  // Ctrl-A is swallowed from either side.
  line->Feed("\x01q");
  EXPECT_EQ(DoorReadKey(), 'q');
}

TEST_F(InputTest, LoneEscapeComesBackAfterTheWait) {
  line->Feed("\x1b");
  int64_t before = clock.MonotonicMs();
  EXPECT_EQ(DoorReadKey(), 27);
  EXPECT_GE(clock.MonotonicMs() - before, 20);
}

TEST_F(InputTest, SysopKeysActAndFunctionKeysArriveAsCharacters) {
  keyboard.Extended(72);
  keyboard.Extended(72);
  keyboard.Extended(80);
  keyboard.Extended(59);  // F1
  EXPECT_EQ(DoorReadKey(), ';');
  EXPECT_EQ(Session.TimeCredit, 2);
  keyboard.Extended(33);
  keyboard.Type("k");
  EXPECT_EQ(DoorReadKey(), 'k');
  EXPECT_TRUE(Session.FilterOn);
}

// However long the sysop (or a spy) holds Up or Down, the credit stops at
// its bound: it never wraps round to a negative time that throws the caller
// out, nor to a positive one that gives back everything Down took.
TEST_F(InputTest, HeldUpOrDownStopsAtTheBound) {
  Session.TimeLeft = 10;
  Session.TimeLimitOn = true;
  for (int scan : {72, 80}) {
    SCOPED_TRACE(scan);
    Session.TimeCredit = 0;
    for (int i = 0; i < 16400; ++i) keyboard.Extended(scan);
    keyboard.Type("x");
    EXPECT_EQ(DoorReadKey(), 'x');
    if (scan == 72) {
      EXPECT_EQ(Session.TimeCredit, 32757);
      EXPECT_EQ(DoorMinutesLeft(), 32767);
      // The next time check lets the caller go on.
      clock.Advance(1000);
      line->Feed("y");
      EXPECT_EQ(DoorReadKey(), 'y');
    } else {
      EXPECT_EQ(Session.TimeCredit, -32768);
      EXPECT_LT(DoorMinutesLeft(), 0);
    }
  }
}

// A key read and the side it came from.
struct SideKey {
  uint8_t key;
  bool caller;
};

std::vector<SideKey> ReadKeys(size_t count) {
  std::vector<SideKey> got;
  for (size_t i = 0; i < count; ++i) {
    uint8_t k = DoorReadKey();
    got.push_back({k, KeyFromRemote});
  }
  return got;
}

std::string Keys(const std::vector<SideKey>& got, bool caller) {
  std::string s;
  for (const SideKey& k : got)
    if (k.caller == caller) s += static_cast<char>(k.key);
  return s;
}

// Keys waiting on both sides at once: every key of each side arrives, in
// its order, and the two sides take turns, so neither a flooding sysop (or
// spy) nor a flooding caller holds the other side's keys back.
TEST_F(InputTest, KeysOfBothSidesAllArriveInTurnNoneLost) {
  std::string letters;
  for (int i = 0; i < 100; ++i) letters += static_cast<char>('a' + i % 26);
  struct {
    const char* what;
    std::string caller, local;
  } cases[] = {
      {"a flooding sysop", "\rL\r", letters},
      {"a flooding caller", letters, "\rL\r"},
      {"both at length", letters, std::string(letters.rbegin(), letters.rend())},
      {"one key each", "c", "s"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    line->Feed(c.caller);
    keyboard.Type(c.local);
    std::vector<SideKey> got = ReadKeys(c.caller.size() + c.local.size());
    EXPECT_EQ(Keys(got, true), c.caller);
    EXPECT_EQ(Keys(got, false), c.local);
    // While both sides have keys, no side gives two in a row.
    size_t both = 2 * std::min(c.caller.size(), c.local.size());
    for (size_t i = 1; i < both; ++i) EXPECT_NE(got[i].caller, got[i - 1].caller) << "key " << i;
    EXPECT_FALSE(DoorKeyWaiting());
  }
}

// The sysop's own keys (Up, Alt-F) are taken in the same loop: a run of them
// takes none of the caller's keys with it, and every one of them acts.
TEST_F(InputTest, ARunOfSysopKeysLosesNoneOfTheCallersKeys) {
  for (int i = 0; i < 100; ++i) keyboard.Extended(i % 2 ? 72 : 33);  // Up, Alt-F
  keyboard.Type("z");
  line->Feed("\rL\r");
  std::vector<SideKey> got = ReadKeys(4);
  EXPECT_EQ(Keys(got, true), "\rL\r");
  EXPECT_EQ(Keys(got, false), "z");
  EXPECT_EQ(Session.TimeCredit, 2 * 50);
  EXPECT_FALSE(Session.FilterOn);  // toggled 50 times
  EXPECT_FALSE(DoorKeyWaiting());
}

// A caller's cursor sequence is read from the caller's side alone: the
// sysop's keys neither break into it nor are swallowed by it; a sequence
// the caller never finishes is given up within a second, not held against
// the sysop's keys.
TEST_F(InputTest, ACallersSequenceIsReadFromTheCallerAlone) {
  line->Feed("\x1b[A\x1b[5~q");
  keyboard.Type("xyz");
  std::vector<SideKey> got = ReadKeys(5);
  EXPECT_EQ(Keys(got, true), "\x05q");  // Up as Ctrl-E; PgUp is no key here
  EXPECT_EQ(Keys(got, false), "xyz");

  // The sysop's key comes while the caller's ESC [ waits for its end.
  fakes::TimedKeyboard timed(clock);
  plat::Dev().keyboard = &timed;
  int64_t before = clock.MonotonicMs();
  timed.At(before + 10, "k");
  line->Feed("\x1b[");  // and nothing more
  got = ReadKeys(1);
  EXPECT_EQ(got[0].key, 'k');
  EXPECT_FALSE(got[0].caller);
  EXPECT_GE(clock.MonotonicMs() - before, 1000);
  EXPECT_LT(clock.MonotonicMs() - before, 1200);
  line->Feed("A");  // arrives on its own now: a key of its own
  EXPECT_EQ(DoorReadKey(), 'A');
  plat::Dev().keyboard = &keyboard;
}

// Chat while both type at once: everything either side typed is echoed.
TEST_F(InputTest, ChatEchoesEveryKeyOfBothSides) {
  auto timed = std::make_unique<fakes::TimedLine>(clock);
  fakes::TimedLine& caller = *timed;
  FossilUseLine(std::move(timed));
  // The caller had the last turn: with keys on both sides the sysop's
  // Alt-C comes first.
  caller.At(0, "k");
  DoorReadKey();
  keyboard.Extended(46);  // Alt-C
  keyboard.Type(std::string(60, 's'));
  caller.At(0, std::string(60, 'c'));
  keyboard.Type("\x1b");                        // the sysop ends chat after typing
  caller.At(clock.MonotonicMs() + 10000, "x");  // the caller's next key, after chat
  EXPECT_EQ(DoorReadKey(), 'x');
  std::string sent = caller.Sent();
  for (std::string banner : {"Chat mode enabled. ESC exits.", "Chat mode disabled."}) {
    size_t at = sent.find(banner);
    ASSERT_NE(at, std::string::npos) << sent;
    sent.erase(at, banner.size());
  }
  EXPECT_EQ(std::count(sent.begin(), sent.end(), 's'), 60) << sent;
  EXPECT_EQ(std::count(sent.begin(), sent.end(), 'c'), 60) << sent;
}

TEST_F(InputTest, StackedCommands) {
  line->Feed("1;2;3\r");
  EXPECT_EQ(DoorReadLine(), "1");
  EXPECT_EQ(DoorReadLine(), "2");
  EXPECT_EQ(DoorReadLine(), "3");
  EXPECT_EQ(Session.TypeAhead, "");
  line->Feed(";5\r");
  EXPECT_EQ(DoorReadLine(), "");
  EXPECT_EQ(DoorReadLine(), "5");
  line->Feed("7;\r");
  EXPECT_EQ(DoorReadLine(), "7");
  EXPECT_EQ(Session.TypeAhead, "");
  line->Feed(std::string(90, 'a') + ";b\r");
  // Only the first 80 characters are stacked: the ";b" is lost.
  EXPECT_EQ(DoorReadLine(), std::string(80, 'a'));
  EXPECT_EQ(Session.TypeAhead, "");
}

// A caller who types without a pause is still held to the time limit:
// the check runs on every pass of the key wait, a key or not.
TEST_F(InputTest, TimeLimitHoldsACallerWhoTypesWithoutPause) {
  Session.TimeLeft = 3;  // MinTime 2: over once two whole minutes have gone
  const int typed = 20000;  // 20 ms a key: 400 s of typing
  line->Feed(std::string(typed, 'x'));
  int read = 0, code = -1;
  try {
    for (; read < typed; ++read) DoorReadKey();
  } catch (const plat::HaltRequest& h) {
    code = h.code;
  }
  EXPECT_EQ(code, 0);
  EXPECT_LT(read, typed);
  EXPECT_GE(clock.MonotonicMs(), 120000);
  EXPECT_LT(clock.MonotonicMs(), 121000);
  EXPECT_NE(line->Sent().find("(*** Time limit exceeded ***)"), std::string::npos);
}

TEST_F(InputTest, ReadLineEditsAndFilters) {
  line->Feed("ab\bc\x05\t\r");
  line->TakeSent();
  EXPECT_EQ(DoorReadLine(), "ac.\t");  // a typed control key shows as "."
  EXPECT_EQ(line->TakeSent(), "ab\b \bc.\t\r\n");
  line->Feed("\b\bx\r");  // backspace on an empty line does nothing
  EXPECT_EQ(DoorReadLine(), "x");
  line->TakeSent();
  line->Feed("ab\x7f\r");  // DEL, as today's terminals send for backspace
  EXPECT_EQ(DoorReadLine(), "a");
  EXPECT_EQ(line->TakeSent(), "ab\b \b\r\n");
}

TEST_F(InputTest, CarrierLossEndsTheSession) {
  line->carrier = false;
  try {
    DoorWaitKey();
    FAIL() << "no halt";
  } catch (const plat::HaltRequest& h) {
    EXPECT_EQ(h.code, 0);
  }
  EXPECT_TRUE(Session.CarrierLost);
  EXPECT_EQ(Row(2), "Carrier Dropped, returning to BBS.");
  EXPECT_EQ(line->Sent(), "");
}

TEST_F(InputTest, HangupEndsALocalSessionToo) {
  FossilUseLine(nullptr);
  Session.LocalMode = true;
  plat::InstallLineSignals();
  std::raise(SIGHUP);
  keyboard.Type("x");  // without the hang-up check the key would come back
  int code = -1;
  try {
    DoorWaitKey();
  } catch (const plat::HaltRequest& h) {
    code = h.code;
  }
  plat::ClearHangup();
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(Session.CarrierLost);
}

TEST_F(InputTest, AbsentKeyboardAnswersLocalPromptsAtOnce) {
  FossilUseLine(nullptr);
  Session.LocalMode = true;
  keyboard.absent = true;
  EXPECT_EQ(DoorReadLine(), "");
  EXPECT_EQ(clock.waits, 0);
}

}  // namespace
