// Fakes of every platform device for unit tests: a controllable clock, a
// scripted keyboard, a loopback line, a recording speaker, an in-memory
// console. KitTest puts them in place and gives each test a fresh session.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/devices.h"
#include "platform/keyboard.h"
#include "platform/line.h"
#include "platform/speaker_open.h"

namespace fakes {

// Time stands still until a test, a Delay or a wait moves it.
class FakeClock : public plat::Clock {
 public:
  plat::TimeOfDay Now() override;
  int64_t MonotonicMs() override { return ms_; }
  void Delay(int ms) override { Advance(ms); }
  // Advances by the timeout (or 1 ms when an input became ready by script).
  bool WaitReadable(std::span<const int> fds, int timeoutMs) override;
  void Advance(int64_t ms) { ms_ += ms; }
  // Sets the time of day at the current moment.
  void SetTime(int h, int m, int s, int hundredths = 0);
  int64_t waits = 0;

 private:
  int64_t ms_ = 0;
  int64_t dayBaseMs_ = 12 * 3600 * 1000;  // time of day at ms_ == 0
};

// Keys queued by the test; extended keys as 0 then the scan code.
class FakeKeyboard : public plat::Keyboard {
 public:
  bool KeyPressed() override { return !keys_.empty(); }
  int ReadKey() override;
  bool Absent() override { return absent; }
  void Type(std::string_view text);
  void Press(int code) { keys_.push_back(code); }
  void Extended(int scan) { keys_.push_back(0), keys_.push_back(scan); }
  bool absent = false;

 private:
  std::deque<int> keys_;
};

// A line whose far end is the test: Feed() is what the caller typed,
// Sent() is what the door sent.
class FakeLine : public plat::Line {
 public:
  size_t Read(uint8_t* buf, size_t max) override;
  bool DataWaiting() override { return !in_.empty(); }
  void Write(const uint8_t* data, size_t n) override {
    out_.append(reinterpret_cast<const char*>(data), n);
    largestWrite = std::max(largestWrite, n);
  }
  size_t TransmitBuffer() const override { return transmitBuffer; }
  void Flush() override { ++flushes; }
  // With holdable, a hold is taken and kept in holds (its milliseconds);
  // the bytes go into Sent() as ever.
  bool HoldOutput(int ms) override {
    if (holdable) holds.push_back(ms);
    return holdable;
  }
  bool Carrier() override { return carrier; }
  void Feed(std::string_view bytes) { in_.append(bytes); }
  std::string Sent() const { return out_; }
  std::string TakeSent() { return std::exchange(out_, {}); }
  bool carrier = true;
  int flushes = 0;
  size_t transmitBuffer = kTransmitBuffer;  // a modem line holds less
  size_t largestWrite = 0;
  bool holdable = false;
  std::vector<int> holds;

 private:
  std::string in_, out_;
};

struct Tone {
  int hz;  // 0 for silence
  int64_t atMs;
};

class RecordingSpeaker : public plat::Speaker {
 public:
  explicit RecordingSpeaker(plat::Clock& clock) : clock_(clock) {}
  void Sound(int hz) override { tones.push_back({hz, clock_.MonotonicMs()}); }
  void NoSound() override { tones.push_back({0, clock_.MonotonicMs()}); }
  std::vector<Tone> tones;

 private:
  plat::Clock& clock_;
};

class CountingDisplay : public plat::Display {
 public:
  void Show(const plat::Screen&) override { ++shows; }
  void Beep() override { ++beeps; }
  int shows = 0, beeps = 0;
};

// Base fixture: a fresh session and screen, the interpreter and the
// caller's stream reset, fake devices in place; the
// fake line is installed as the FOSSIL's line when a test calls UseLine().
class KitTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A caller on the fake line (LocalMode false, FossilActive true).
  FakeLine& UseLine();
  // Screen row y as text (trailing blanks removed).
  std::string Row(int y) const { return screen.RowText(y); }

  plat::Screen screen;
  FakeClock clock;
  FakeKeyboard keyboard;
  CountingDisplay display;
  RecordingSpeaker speaker{clock};
  FakeLine* line = nullptr;

 private:
  plat::Devices saved_{};
};

}  // namespace fakes
