// The sequences callers' terminals send for cursor and page keys, read as the
// PC keys they stand for: ESC [ A and ESC O A (Up), ESC [ 1 ~ and ESC [ H
// (Home), ESC [ 5 ~ and ESC [ V (PgUp) ... whatever the terminal. The one
// place where what follows an ESC is read: from the side that sent the ESC
// alone, given up when it stops half way.
#pragma once
#include <cstdint>

#include "platform/clock.h"
#include "platform/key_sequence.h"
#include "platform/pc_keys.h"

// A caller's sequence as the door reads it: read whole (plat::KeySequence),
// standing for a key of the cursor block or for none. A caller's function
// key, mouse report or private sequence is read whole and dropped, so none
// of its bytes is taken for a key.
class CallerKeySequence {
 public:
  using Step = plat::KeySequence::Step;
  Step Feed(uint8_t byte) { return sequence_.Feed(byte); }

  // The cursor-block key's PC scan code, or 0.
  int Scan() const;
  // The sequence's last byte ("A" of ESC [ A, "~" of ESC [ 5 ~).
  uint8_t Final() const { return sequence_.Final(); }

 private:
  plat::KeySequence sequence_;
};

// How long the rest of a sequence may take once its ESC and first byte are
// there. A terminal sends a sequence in one piece; one that stops half way,
// or runs on for longer than this, is dropped rather than holding the other
// side's keys back.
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
    kSequence,    // a sequence read whole: `scan` (its cursor-block key, 0: none) and `final`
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
