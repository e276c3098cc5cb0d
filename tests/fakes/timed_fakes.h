// Keys and caller bytes that arrive at set moments of the fake clock, so a
// test can interleave the two sides of a session (a key from each side in
// the same pass would otherwise let the local one win), and a display that
// keeps every frame the sysop was shown.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/display.h"
#include "platform/keyboard.h"
#include "tests/fakes/fakes.h"

namespace fakes {

// Local keys, each available from its moment (MonotonicMs) on.
class TimedKeyboard : public plat::Keyboard {
 public:
  explicit TimedKeyboard(FakeClock& clock) : clock_(clock) {}
  void At(int64_t ms, std::string_view keys) {
    for (unsigned char c : keys) keys_.push_back({ms, c});
  }
  void ExtendedAt(int64_t ms, int scan) {
    keys_.push_back({ms, 0});
    keys_.push_back({ms, scan});
  }
  bool KeyPressed() override { return !keys_.empty() && clock_.MonotonicMs() >= keys_.front().first; }
  int ReadKey() override {
    if (!KeyPressed()) return 0;
    int k = keys_.front().second;
    keys_.pop_front();
    return k;
  }
  bool Empty() const { return keys_.empty(); }

 private:
  FakeClock& clock_;
  std::deque<std::pair<int64_t, int>> keys_;
};

// A caller whose bytes arrive at their moments; Sent() as in FakeLine.
// Suspend and Resume are logged into the log given.
class TimedLine : public FakeLine {
 public:
  TimedLine(FakeClock& clock, std::vector<std::string>* log = nullptr) : clock_(clock), log_(log) {}
  void At(int64_t ms, std::string bytes) { script_.push_back({ms, std::move(bytes)}); }
  size_t Read(uint8_t* buf, size_t max) override {
    Release();
    return FakeLine::Read(buf, max);
  }
  bool DataWaiting() override {
    Release();
    return FakeLine::DataWaiting();
  }
  void Suspend() override {
    if (log_) log_->push_back("line suspended");
  }
  void Resume() override {
    if (log_) log_->push_back("line resumed");
  }

 private:
  void Release() {
    while (!script_.empty() && clock_.MonotonicMs() >= script_.front().first) {
      Feed(script_.front().second);
      script_.pop_front();
    }
  }
  FakeClock& clock_;
  std::vector<std::string>* log_;
  std::deque<std::pair<int64_t, std::string>> script_;
};

// Keeps the text of every frame shown; logs Suspend and Resume.
class FrameDisplay : public plat::Display {
 public:
  explicit FrameDisplay(std::vector<std::string>* log = nullptr) : log_(log) {}
  void Show(const plat::Screen& screen) override {
    std::vector<std::string> rows;
    for (int y = 1; y <= screen.Lines(); ++y) rows.push_back(screen.RowText(y));
    frames.push_back(std::move(rows));
  }
  void Suspend() override {
    if (log_) log_->push_back("display suspended");
  }
  void Resume() override {
    if (log_) log_->push_back("display resumed");
  }
  // True when some frame showed text as row y (1-based).
  bool Showed(int y, const std::string& text) const {
    for (const auto& f : frames)
      if (y <= static_cast<int>(f.size()) && f[y - 1] == text) return true;
    return false;
  }
  std::vector<std::vector<std::string>> frames;

 private:
  std::vector<std::string>* log_;
};

}  // namespace fakes
