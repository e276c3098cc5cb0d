#include "kit/fossil.h"

#include <gtest/gtest.h>

#include <vector>

#include "kit/line_life.h"
#include "kit/session.h"
#include "platform/files/exit_chain.h"
#include "tests/fakes/fakes.h"

namespace {

// The fake line, also recording the driver calls in order.
class RecordingLine : public fakes::FakeLine {
 public:
  explicit RecordingLine(std::vector<std::string>& log) : log_(log) {}
  void Flush() override { log_.push_back("flush"); }
  void SetLineParameters(uint8_t code) override { log_.push_back("rate " + std::to_string(code)); }
  void Suspend() override { log_.push_back("suspend"); }
  void Resume() override { log_.push_back("resume"); }
  void Close() override { log_.push_back("close"); }

 private:
  std::vector<std::string>& log_;
};

class FossilTest : public fakes::KitTest {
 protected:
  RecordingLine& Install() {
    auto l = std::make_unique<RecordingLine>(log);
    rec = l.get();
    FossilUseLine(std::move(l));
    Session.LocalMode = false;
    Session.ComPort = 1;
    return *rec;
  }
  bool ScreenHas(const std::string& text) const {
    for (int y = 1; y <= 25; ++y)
      if (Row(y).find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> log;
  RecordingLine* rec = nullptr;
};

TEST_F(FossilTest, RateCodes) {
  struct {
    int32_t rate;
    uint8_t code;
  } table[] = {{300, 0x43},  {600, 0x63},   {1200, 0x83},  {2400, 0xA3},  {4800, 0xC3}, {9600, 0xE3},
               {19200, 0x03}, {38400, 0x23}, {14400, 0x03}, {57600, 0x03}, {0, 0x03},    {65536, 0x03},
               {-1, 0x03}};
  for (auto& t : table) EXPECT_EQ(t.code, FossilRateCode(t.rate)) << t.rate;
}

TEST_F(FossilTest, OpenSetsTheLockedOrTheCallersRate) {
  Install();
  Session.CallerBaud = 14400;
  FossilOpen();
  EXPECT_TRUE(Session.FossilActive);
  EXPECT_EQ((std::vector<std::string>{"resume", "rate 3"}), log);
  log.clear();
  Session.LockedBaud = 38400;
  Session.CallerBaud = 2400;
  FossilOpen();
  EXPECT_EQ("rate 35", log.back());
}

TEST_F(FossilTest, OpenFailureIsTheStolenFossil) {
  Session.LocalMode = false;
  Session.ComDevice = "unix:/nonexistent/bbs.sock";
  try {
    FossilOpen();
    FAIL() << "FossilOpen returned";
  } catch (const plat::HaltRequest& h) {
    EXPECT_EQ(255, h.code);
  }
  EXPECT_FALSE(Session.FossilActive);
  EXPECT_TRUE(ScreenHas("/nonexistent/bbs.sock")) << "the reason is shown";
  EXPECT_TRUE(ScreenHas("Somebody stole the Fossil"));
  EXPECT_TRUE(ScreenHas("A fossil is required to run this program"));
}

TEST_F(FossilTest, CloseDrainsThenSaysSo) {
  Install();
  FossilOpen();
  FossilSendString("bye");
  log.clear();
  FossilClose();
  EXPECT_EQ((std::vector<std::string>{"flush", "close"}), log);
  EXPECT_TRUE(ScreenHas("De-initializing fossil."));
  EXPECT_EQ(nullptr, FossilLine());
  EXPECT_FALSE(FossilCarrier());
}

TEST_F(FossilTest, CloseInLocalModeOrAfterSuspendDoesNothing) {
  Install();
  FossilOpen();
  FossilSuspend();
  EXPECT_FALSE(Session.FossilActive);
  EXPECT_EQ("suspend", log.back());
  log.clear();
  FossilClose();
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(ScreenHas("De-initializing"));

  FossilResume();  // the child is done: the same line comes back
  EXPECT_TRUE(Session.FossilActive);
  EXPECT_EQ("resume", log.front());
  Session.LocalMode = true;
  log.clear();
  FossilClose();
  EXPECT_TRUE(log.empty());
}

TEST_F(FossilTest, SuspendFlushesFirst) {
  Install();
  FossilOpen();
  log.clear();
  FossilSuspend();
  EXPECT_EQ((std::vector<std::string>{"flush", "suspend"}), log);
  log.clear();
  FossilSuspend();
  EXPECT_TRUE(log.empty()) << "a second suspend does nothing";
}

TEST_F(FossilTest, ReadAndSendUnchangedInCp437) {
  RecordingLine& l = Install();
  FossilSendChar(0xB3);
  FossilSendString("\x1b[0;37m\xDB");
  EXPECT_EQ("\xB3\x1b[0;37m\xDB", l.Sent());
  l.Feed("\x82");
  EXPECT_TRUE(FossilCharWaiting());
  uint8_t ch;
  EXPECT_TRUE(FossilReadChar(ch));
  EXPECT_EQ(0x82, ch);
  EXPECT_FALSE(FossilReadChar(ch));
  EXPECT_EQ(0, ch);
}

TEST_F(FossilTest, Utf8CallerBothWays) {
  RecordingLine& l = Install();
  Session.Utf8Caller = true;
  FossilSendString("\x1b[1;33m\xC9\xCD\xBB");
  EXPECT_EQ("\x1b[1;33m╔═╗", l.Sent());
  l.Feed("é");
  l.Feed("\x1b[A");
  std::string got;
  uint8_t ch;
  while (FossilReadChar(ch)) got += static_cast<char>(ch);
  EXPECT_EQ("\x82\x1b[A", got);
}

TEST_F(FossilTest, Utf8CharacterSplitIsNotWaitingUntilComplete) {
  RecordingLine& l = Install();
  Session.Utf8Caller = true;
  l.Feed("\xC3");
  EXPECT_FALSE(FossilCharWaiting());
  uint8_t ch;
  EXPECT_FALSE(FossilReadChar(ch));
  l.Feed("\xA9");
  EXPECT_TRUE(FossilCharWaiting());
  EXPECT_TRUE(FossilReadChar(ch));
  EXPECT_EQ(0x82, ch);
}

TEST_F(FossilTest, NoLineMeansNoCarrier) {
  EXPECT_FALSE(FossilCarrier());
  EXPECT_FALSE(FossilCharWaiting());
  EXPECT_EQ(-1, FossilPollFd());
  FossilSendString("nobody");  // no line: nothing happens
}

}  // namespace

namespace {

// A picture loop that only polls for keys must learn of the loss.
TEST_F(FossilTest, LostCarrierShowsOnceAsWaiting) {
  RecordingLine& l = Install();
  EXPECT_FALSE(FossilCharWaiting());
  l.carrier = false;
  EXPECT_TRUE(FossilCharWaiting());
  // A poll that does not read (inside an escape sequence) keeps it waiting.
  EXPECT_TRUE(FossilCharWaiting());
  uint8_t ch;
  EXPECT_FALSE(FossilReadChar(ch));
  EXPECT_FALSE(FossilCharWaiting()) << "once only, so a waiting loop still sleeps";
}

}  // namespace
