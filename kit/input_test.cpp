#include "kit/input.h"

#include <gtest/gtest.h>

#include <csignal>

#include "kit/fossil.h"
#include "kit/output.h"
#include "kit/session.h"
#include "kit/time_limit.h"
#include "platform/exit_chain.h"
#include "platform/line_signals.h"
#include "tests/fakes/fakes.h"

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
