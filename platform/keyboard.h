// The local keyboard with PC key codes: ASCII, or 0 followed by the scan
// code for extended keys (F1 = 59, Up = 72, Alt-D = 32 ...).
#pragma once

namespace plat {

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // A key (or the second half of an extended key) can be read now.
  virtual bool KeyPressed() = 0;
  // The next code; 0 when nothing is waiting (never blocks).
  virtual int ReadKey() = 0;
  // Descriptor to sleep on in poll(), or -1.
  virtual int PollFd() { return -1; }
  // There is no keyboard at all (headless): reads must not wait for one.
  virtual bool Absent() { return false; }
  // When a key is half decoded (a lone ESC, say), the milliseconds after
  // which KeyPressed will decide it without more input; -1 when none.
  virtual int PendingTimeoutMs() { return -1; }
};

// A keyboard that never has a key: for doors run with no local display.
class NoKeyboard : public Keyboard {
 public:
  bool KeyPressed() override { return false; }
  int ReadKey() override { return 0; }
  bool Absent() override { return true; }
};

}  // namespace plat
