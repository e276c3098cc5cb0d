#include "tests/fakes/fakes.h"

#include <memory>

#include "kit/ansi_local.h"
#include "kit/caller_stream.h"
#include "kit/command_line.h"
#include "kit/default_hooks.h"
#include "kit/fossil.h"
#include "kit/input.h"
#include "kit/local_copy_thread.h"
#include "kit/session.h"
#include "platform/files/exit_chain.h"

namespace fakes {

plat::TimeOfDay FakeClock::Now() {
  int64_t t = (dayBaseMs_ + ms_) % (24ll * 3600 * 1000);
  if (t < 0) t += 24ll * 3600 * 1000;
  plat::TimeOfDay d;
  d.hour = static_cast<int>(t / 3600000);
  d.minute = static_cast<int>(t / 60000 % 60);
  d.second = static_cast<int>(t / 1000 % 60);
  d.hundredths = static_cast<int>(t / 10 % 100);
  return d;
}

bool FakeClock::WaitReadable(std::span<const int>, int timeoutMs) {
  ++waits;
  Advance(timeoutMs > 0 ? timeoutMs : 1);
  return false;
}

void FakeClock::SetTime(int h, int m, int s, int hundredths) {
  dayBaseMs_ = ((h * 60ll + m) * 60 + s) * 1000 + hundredths * 10 - ms_;
}

int FakeKeyboard::ReadKey() {
  if (keys_.empty()) return 0;
  int k = keys_.front();
  keys_.pop_front();
  return k;
}

void FakeKeyboard::Type(std::string_view text) {
  for (unsigned char c : text) keys_.push_back(c);
}

size_t FakeLine::Read(uint8_t* buf, size_t max) {
  size_t n = in_.size() < max ? in_.size() : max;
  for (size_t i = 0; i < n; ++i) buf[i] = static_cast<uint8_t>(in_[i]);
  in_.erase(0, n);
  return n;
}

void KitTest::SetUp() {
  saved_ = plat::Dev();
  plat::Dev() = plat::Devices{&screen, &display, &keyboard, &clock};
  // The last test's screen and clock are gone: their version and time say
  // nothing of these.
  plat::PresentAfresh();
  plat::SetSpeaker(&speaker);
  screen.onBell = [this] { display.Beep(); };
  DoorSessionClear();
  DoorKitInit();
  DoorSetDefaults();
  Session.LocalMode = true;
  Session.ScreenLines = 25;
  Session.LineCount = 1;
  Session.IdleTime = 180;
  Session.IdleCountdown = 180;
  Session.TimeLeft = 60;
  Session.MinTime = 2;
  Session.TimeLimitOn = true;
  // The call starts at the fake clock's present moment.
  plat::TimeOfDay now = clock.Now();
  Session.StartTime = {static_cast<uint16_t>(now.hour), static_cast<uint16_t>(now.minute),
                       static_cast<uint16_t>(now.second), 0};
  Session.LastSecond = static_cast<uint16_t>(now.second);
  Session.PagingOn = true;
  Session.TypeAheadAllowed = true;
  Session.CurrentForeground = 7;
  plat::ExitProcedure = nullptr;
  // The door's command line as the last test that started the door left it
  // (DoorStart keeps it for the drop-file readers) is no part of this test.
  DoorParams.clear();
  // The interpreter and the caller's stream keep state between writes (a
  // sequence half read, colours, a tune, the VT form's screen, whose turn
  // it is to give a key): every test
  // starts from the program's start, not from what the last test left.
  AnsiReset();
  CallerStreamReset();
  DoorInputReset();
}

void KitTest::TearDown() {
  // Nothing may still be drawing on the test's screen when it goes.
  LocalCopyCatchUp();
  FossilUseLine(nullptr);
  plat::SetSpeaker(nullptr);
  plat::Dev() = saved_;
  plat::ExitProcedure = nullptr;
}

FakeLine& KitTest::UseLine() {
  auto l = std::make_unique<FakeLine>();
  line = l.get();
  FossilUseLine(std::move(l));
  Session.LocalMode = false;
  Session.FossilActive = true;
  Session.ComPort = 1;
  return *line;
}

}  // namespace fakes
