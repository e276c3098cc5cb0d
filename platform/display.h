// A display renders the console model somewhere; it owns no state of its own
// that the program relies on.
#pragma once
#include "platform/screen.h"

namespace plat {

class Display {
 public:
  virtual ~Display() = default;
  // Brings what is shown up to date with the model (only what changed).
  virtual void Show(const Screen& screen) = 0;
  // Hands the terminal to a child program, and takes it back.
  virtual void Suspend() {}
  virtual void Resume() {}
  // The PC speaker's short beep for BEL.
  virtual void Beep() {}
  // Gives the terminal back for good; the last screen stays readable.
  virtual void Close(const Screen& screen) {}
  // Someone may see what Show renders. When nobody does, the model need not
  // be looked at to render it (a picture drawn beside the line is then
  // not waited for).
  virtual bool Watched() const { return true; }
};

class NoDisplay : public Display {
 public:
  void Show(const Screen&) override {}
  bool Watched() const override { return false; }
};

}  // namespace plat
