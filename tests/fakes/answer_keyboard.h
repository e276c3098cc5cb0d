// A keyboard for screens that poll for keys between characters: keys given
// with Answer() are held back until the program blocks waiting for a key
// (the fake clock counts a wait), so they answer prompts instead of being
// taken by the per-character check. Keys given with Type() are there at
// once. A blocking read with nothing left in the script throws, so a wrong
// key count fails the test instead of hanging it. Keys given with When()
// come once their condition holds (text on the screen, bytes sent).
#pragma once
#include <deque>
#include <functional>
#include <stdexcept>
#include <string_view>

#include "platform/keyboard.h"
#include "tests/fakes/fakes.h"

namespace fakes {

class AnswerKeyboard : public plat::Keyboard {
 public:
  explicit AnswerKeyboard(FakeClock& clock) : clock_(clock) {}

  void Type(std::string_view keys) { Add(keys, false); }
  void Answer(std::string_view keys) { Add(keys, true); }
  void When(std::function<bool()> ready, std::string_view keys) {
    for (unsigned char c : keys) keys_.push_back({c, false, ready});
    emptySince_ = -1;
  }
  void Extended(int scan, bool answer = true) {
    keys_.push_back({0, answer, nullptr});
    keys_.push_back({scan, false, nullptr});
    emptySince_ = -1;
  }
  bool Empty() const { return keys_.empty(); }

  bool KeyPressed() override {
    if (keys_.empty()) {
      if (emptySince_ < 0) emptySince_ = clock_.waits;
      if (clock_.waits > emptySince_) throw std::runtime_error("the key script ran out at a prompt");
      return false;
    }
    Key& k = keys_.front();
    if (!k.answer && !k.ready) return true;
    if (armedAt_ < 0) armedAt_ = clock_.waits;
    if (!k.ready) return clock_.waits > armedAt_;
    if (k.ready()) return true;
    if (clock_.waits > armedAt_ + 100) throw std::runtime_error("a key's condition never came true");
    return false;
  }
  int ReadKey() override {
    if (!KeyPressed()) return 0;
    int code = keys_.front().code;
    keys_.pop_front();
    armedAt_ = -1;
    emptySince_ = -1;
    return code;
  }

 private:
  struct Key {
    int code;
    bool answer;
    std::function<bool()> ready;
  };
  void Add(std::string_view keys, bool answer) {
    for (unsigned char c : keys) keys_.push_back({c, answer, nullptr});
    emptySince_ = -1;
  }

  FakeClock& clock_;
  std::deque<Key> keys_;
  int64_t armedAt_ = -1;
  int64_t emptySince_ = -1;
};

}  // namespace fakes
