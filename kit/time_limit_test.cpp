#include "kit/time_limit.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kit/input.h"
#include "kit/session.h"
#include "kit/time_left.h"
#include "platform/files/exit_chain.h"
#include "tests/fakes/fakes.h"

namespace {

class TimeLimitTest : public fakes::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    Session.StatusLineOn = false;
    StartNow();
  }
  // The session starts at the fake clock's present moment.
  void StartNow() {
    plat::TimeOfDay t = clock.Now();
    Session.StartTime = {static_cast<uint16_t>(t.hour), static_cast<uint16_t>(t.minute),
                         static_cast<uint16_t>(t.second), 0};
    Session.LastSecond = static_cast<uint16_t>(t.second);
  }
  // One check in the next clock second; the exit code when it ended the
  // program, -1 when it returned.
  int CheckOneSecondLater() {
    clock.Advance(1000);
    return Check();
  }
  int Check() {
    try {
      DoorTimeCheck();
    } catch (const plat::HaltRequest& h) {
      return h.code;
    }
    return -1;
  }
};

TEST_F(TimeLimitTest, ElapsedAcrossTheHourAndMidnight) {
  struct Case {
    int h, m, s, sh, sm, ss;
    Elapsed want;
  } cases[] = {
      {0, 5, 30, 23, 50, 0, {0, 15, 30}},
      {12, 1, 20, 12, 0, 0, {0, 1, 20}},
      {14, 0, 1, 12, 30, 0, {1, 30, 1}},
      {12, 0, 0, 12, 0, 0, {0, 0, 0}},
      {9, 59, 59, 10, 0, 0, {23, 59, 59}},  // a day less one second
  };
  for (const Case& c : cases) {
    Elapsed e = DoorElapsed(c.h, c.m, c.s, c.sh, c.sm, c.ss);
    SCOPED_TRACE(::testing::Message() << c.h << ":" << c.m << ":" << c.s);
    EXPECT_EQ(e.hours, c.want.hours);
    EXPECT_EQ(e.minutes, c.want.minutes);
    EXPECT_EQ(e.seconds, c.want.seconds);
  }
}

TEST_F(TimeLimitTest, MinutesLeftCountsOnlyCompleteMinutes) {
  clock.SetTime(23, 50, 0);
  StartNow();
  Session.TimeLeft = 30;
  clock.SetTime(0, 5, 30);
  EXPECT_EQ(DoorMinutesLeft(), 15);
  clock.SetTime(0, 5, 59);
  EXPECT_EQ(DoorMinutesLeft(), 15);
  clock.SetTime(0, 6, 0);
  EXPECT_EQ(DoorMinutesLeft(), 14);
  Session.TimeCredit = -20;
  EXPECT_EQ(DoorMinutesLeft(), -6);
  // The largest time a drop file can give, and the sysop's two more minutes:
  // still the most, never a negative time that ends the call.
  Session.TimeLeft = 32767;
  Session.TimeCredit = 2;
  clock.SetTime(23, 50, 0);
  EXPECT_EQ(DoorMinutesLeft(), 32767);
}

TEST_F(TimeLimitTest, SysopsCreditStopsAtItsBoundsAndNeverWraps) {
  // With TimeLeft 10 the caller's minutes reach 32767 at a credit of 32757.
  struct Case {
    int timeLeft, credit, minutes, want;
  } cases[] = {
      {10, 0, 2, 2},           {10, 32755, 2, 32757},   {10, 32756, 2, 32757},
      {10, 32757, 2, 32757},   {10, 32757, -2, 32755},  {0, 32765, 2, 32767},
      {0, 32766, 2, 32767},    {0, 32767, 2, 32767},    {10, -32766, -2, -32768},
      {10, -32767, -2, -32768}, {10, -32768, -2, -32768}, {10, -32768, 2, -32766},
      // A negative allowance (a drop file's) moves the lower bound up.
      {-100, -32666, -2, -32668}, {-100, -32667, -2, -32668}, {-100, -32668, -2, -32668},
      // A credit already past the bound is not lowered by one more Up.
      {100, 32767, 2, 32767},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "TimeLeft " << c.timeLeft << ", credit " << c.credit << ", "
                                      << c.minutes);
    Session.TimeLeft = static_cast<int16_t>(c.timeLeft);
    Session.TimeCredit = static_cast<int16_t>(c.credit);
    DoorAddTimeCredit(c.minutes);
    EXPECT_EQ(Session.TimeCredit, c.want);
  }
}

TEST_F(TimeLimitTest, IdleCountdownWarnsAtAThirdAndTimesOutAtZero) {
  static std::vector<int> timeouts;
  Hooks.OnIdleTimeout = [] { timeouts.push_back(Session.IdleCountdown); };
  Session.TimeLimitOn = false;
  UseLine();
  struct Case {
    int idleTime;
    std::vector<int> bellsAtSecond;  // seconds after the last key
    int timeoutAtSecond;             // 0: none
  } cases[] = {{180, {120}, 180}, {6, {4}, 6}, {100, {}, 100}, {0, {}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.idleTime);
    timeouts.clear();
    Session.IdleTime = static_cast<int16_t>(c.idleTime);
    DoorResetIdle();
    std::vector<int> bells;
    int timeoutAt = 0;
    for (int sec = 1; sec <= 200 && timeoutAt == 0; ++sec) {
      ASSERT_EQ(CheckOneSecondLater(), -1);
      if (line->TakeSent() == "\a") bells.push_back(sec);
      if (!timeouts.empty()) timeoutAt = sec;
    }
    EXPECT_EQ(bells, c.bellsAtSecond);
    EXPECT_EQ(line->flushes, static_cast<int>(bells.size()));  // each bell went out at once
    line->flushes = 0;
    EXPECT_EQ(timeoutAt, c.timeoutAtSecond);
  }
}

TEST_F(TimeLimitTest, WorkIsDoneOncePerClockSecond) {
  Session.IdleTime = 10;
  DoorResetIdle();
  clock.Advance(1000);
  for (int i = 0; i < 50; ++i) {
    DoorTimeCheck();
    clock.Advance(10);
  }
  EXPECT_EQ(Session.IdleCountdown, 9);
  clock.Advance(500);
  DoorTimeCheck();
  EXPECT_EQ(Session.IdleCountdown, 8);
}

TEST_F(TimeLimitTest, IdleCallerIsWarnedThenDisconnected) {
  UseLine();
  Session.IdleTime = 6;
  DoorResetIdle();
  int code = plat::RunProgram([] {
    DoorReadKey();
    return 99;
  });
  EXPECT_EQ(code, 0);
  // One warning bell, then the two bells and the message of the timeout.
  EXPECT_EQ(line->Sent(), "\a\a\a\r\nKeyboard timeout -- closing door\r\n");
  EXPECT_EQ(display.beeps, 3);
  EXPECT_EQ(Row(2), "Keyboard timeout -- closing door");
  EXPECT_GE(clock.MonotonicMs(), 6000);
  EXPECT_LT(clock.MonotonicMs(), 7000);
}

TEST_F(TimeLimitTest, CallerWithTwoMinutesIsStoppedWhenUnderMinTime) {
  UseLine();
  Session.TimeLeft = 2;
  Session.MinTime = 2;
  int code = plat::RunProgram([] {
    DoorReadKey();
    return 99;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(line->Sent(), "\a\a\r\n(*** Time limit exceeded ***)\r\n\r\n");
  EXPECT_EQ(Row(2), "(*** Time limit exceeded ***)");
  // The first whole minute leaves 1 < 2.
  EXPECT_GE(clock.MonotonicMs(), 60000);
  EXPECT_LT(clock.MonotonicMs(), 61000);
  EXPECT_TRUE(screen.CursorVisible());
}

TEST_F(TimeLimitTest, LimitEndsTheSessionOnlyBelowMinTime) {
  struct Case {
    int timeLeft, minTime, credit, elapsedSeconds;
    bool limitOn, ends;
  } cases[] = {
      {2, 2, 0, 59, true, false},  {2, 2, 0, 60, true, true},   {1, 0, 0, 60, true, false},
      {1, 0, 0, 120, true, true},  {10, 2, -8, 0, true, false}, {10, 2, -10, 0, true, true},
      {1, 2, 0, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.timeLeft << " min, MinTime " << c.minTime << ", credit "
                                      << c.credit << ", " << c.elapsedSeconds << " s");
    StartNow();
    Session.TimeLeft = static_cast<int16_t>(c.timeLeft);
    Session.MinTime = static_cast<int16_t>(c.minTime);
    Session.TimeCredit = static_cast<int16_t>(c.credit);
    Session.TimeLimitOn = c.limitOn;
    clock.Advance(c.elapsedSeconds * 1000);
    Session.LastSecond = 60;  // no second of the clock: the check runs now
    EXPECT_EQ(Check(), c.ends ? 0 : -1);
  }
}

TEST_F(TimeLimitTest, TimeOutFileReplacesTheBuiltInLines) {
  namespace fs = std::filesystem;
  fs::path file = fs::temp_directory_path() / ("timeout-" + std::to_string(getpid()) + ".TXT");
  std::ofstream(file, std::ios::binary) << "Your time is up, come back tomorrow.\r\n";
  UseLine();
  Session.TimeOutFile = file.string();
  Session.TimeLeft = 1;
  EXPECT_EQ(CheckOneSecondLater(), 0);
  std::string sent = line->Sent();
  EXPECT_NE(sent.find("Your time is up, come back tomorrow.\r\n"), std::string::npos) << sent;
  EXPECT_EQ(sent.find("Time limit exceeded"), std::string::npos);
  EXPECT_TRUE(sent.ends_with("\r\n\r\n")) << sent;
  fs::remove(file);
}

}  // namespace
