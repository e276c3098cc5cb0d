#include "kit/key_pause.h"

#include <gtest/gtest.h>

#include <memory>

#include "kit/fossil.h"
#include "kit/input.h"
#include "kit/session.h"
#include "platform/files/exit_chain.h"
#include "tests/fakes/fakes.h"
#include "tests/fakes/timed_fakes.h"

namespace {

class KeyPauseTest : public fakes::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    Session.TimeLeft = 60;
    Session.IdleTime = 300;
    Session.IdleCountdown = 300;
    auto l = std::make_unique<fakes::TimedLine>(clock);
    caller = l.get();
    FossilUseLine(std::move(l));
    Session.LocalMode = false;
    Session.FossilActive = true;
    Session.ComPort = 1;
  }
  fakes::TimedLine* caller = nullptr;
};

TEST_F(KeyPauseTest, EndsAtTheFirstKeyFromEitherSideOrWhenTimeIsUp) {
  struct {
    const char* what;
    int64_t callerAt;  // -1: the caller sends nothing
    const char* callerBytes;
    int64_t localAt;
    bool ended;        // by a key
    int64_t tookMin, tookMax;
  } cases[] = {
      {"nobody presses a key", -1, "", -1, false, 10000, 10999},
      // A fake wait lasts to the next clock second: a key is seen within it.
      {"the caller's Enter", 3000, "\r", -1, true, 3000, 4000},
      {"a cursor key, read whole", 2000, "\x1b[A", -1, true, 2000, 3000},
      {"the sysop's key", -1, "", 4000, true, 4000, 5000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::TimedKeyboard keys(clock);
    plat::Dev().keyboard = &keys;
    int64_t t0 = clock.MonotonicMs();
    if (c.callerAt >= 0) caller->At(t0 + c.callerAt, c.callerBytes);
    if (c.localAt >= 0) keys.At(t0 + c.localAt, "x");
    EXPECT_EQ(DoorPauseForKey(10000), c.ended);
    int64_t took = clock.MonotonicMs() - t0;
    EXPECT_GE(took, c.tookMin);
    EXPECT_LE(took, c.tookMax);
    // The key only ended the pause: nothing of it is left for the next prompt.
    EXPECT_FALSE(DoorKeyWaiting());
    EXPECT_EQ(Session.PendingKey, 0);
    plat::Dev().keyboard = &keyboard;
  }
}

TEST_F(KeyPauseTest, NoPauseForALocalSessionWithoutAKeyboard) {
  Session.LocalMode = true;
  keyboard.absent = true;
  int64_t t0 = clock.MonotonicMs();
  EXPECT_FALSE(DoorPauseForKey(10000));
  EXPECT_EQ(clock.MonotonicMs(), t0);
}

TEST_F(KeyPauseTest, ACallerWhoHangsUpEndsTheDoor) {
  bool lost = false;
  static bool* lostFlag;
  lostFlag = &lost;
  Hooks.OnCarrierLost = [] {
    *lostFlag = true;
    plat::Halt(0);
  };
  caller->carrier = false;
  EXPECT_THROW(DoorPauseForKey(10000), plat::HaltRequest);
  EXPECT_TRUE(lost);
}

}  // namespace
