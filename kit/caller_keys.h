// The sequences callers' terminals send for cursor and page keys, read as the
// PC keys they stand for: ESC [ A and ESC O A (Up), ESC [ 1 ~ and ESC [ H
// (Home), ESC [ 5 ~ and ESC [ V (PgUp) ... whatever the terminal. The one
// place where what follows an ESC is read: from the side that sent the ESC
// alone, given up when it stops half way.
#pragma once
#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "platform/pc_keys.h"

// Fed the bytes that follow an ESC, one at a time, until it is done.
class CallerKeySequence {
 public:
  enum class Step {
    kMore,           // the sequence goes on
    kDone,           // the sequence is whole: Scan() and Final() say what it was
    kNotASequence,   // the byte after ESC starts none; it is a key of its own
  };
  Step Feed(uint8_t byte);

  // The key's PC scan code, or 0 for a sequence that stands for none of them
  // (a function key, a mouse report): such a sequence is read whole and
  // dropped, so none of its bytes is taken for a key.
  int Scan() const;
  // The sequence's last byte ("A" of ESC [ A, "~" of ESC [ 5 ~).
  uint8_t Final() const { return final_; }

 private:
  enum class State { kStart, kCsi, kSs3, kDone };
  State state_ = State::kStart;
  bool ss3_ = false;
  std::string params_;
  uint8_t final_ = 0;
};

// How long the rest of a sequence may take once its ESC and first byte are
// there. A terminal sends a sequence in one piece; one that stops half way
// is dropped rather than holding the other side's keys back.
constexpr int64_t kSequenceRestMs = 1000;

// The side that sent an ESC, as the reader of what follows sees it: only
// this side's bytes are taken, the other side's stay where they are.
class EscapeSide {
 public:
  virtual ~EscapeSide() = default;
  // A byte of this side can be taken now.
  virtual bool Waiting() = 0;
  // This side's next byte, waiting until deadlineMs (a MonotonicMs) at the
  // latest; 0 when none came by then (or a key of the sysop's own took it).
  virtual uint8_t Next(int64_t deadlineMs) = 0;
};

// What followed an ESC.
struct AfterEscape {
  enum class Kind {
    kAlone,       // nothing was waiting: the ESC is a key of its own
    kKey,         // `key` came next and starts no sequence: it is a key of its own
    kSequence,    // a sequence read whole: `scan` (0: none of the PC keys) and `final`
    kUnfinished,  // the side stopped half way: the sequence is dropped
  };
  Kind kind = Kind::kAlone;
  uint8_t key = 0;
  int scan = 0;
  uint8_t final = 0;
};

// Reads what follows an ESC that came from side: its first byte only if it
// is there already, the rest within kSequenceRestMs.
AfterEscape ReadAfterEscape(EscapeSide& side, plat::Clock& clock);
