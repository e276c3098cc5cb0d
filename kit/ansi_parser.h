// The local ANSI interpreter's parser: it only splits the byte stream into
// text, the two controls that act everywhere, complete sequences and
// abandoned ones, and reports them. Its state survives between bytes, so a
// sequence may arrive split across any number of writes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// What the parser reports, in stream order.
class AnsiEvents {
 public:
  virtual ~AnsiEvents() = default;
  // A character outside any sequence, to be written to the console
  // (BEL, BS, CR and LF included).
  virtual void Text(uint8_t ch) = 0;
  // Form feed (12) or tab (9): they act even in the middle of a sequence,
  // which goes on collecting afterwards.
  virtual void Control(uint8_t ch) = 0;
  // A complete sequence: ESC "[" parameters and the final character (one of
  // A B C D H J f m s u or Ctrl-N), or a tune: ESC "[" ... "M" ... Ctrl-N.
  // At most kBound characters; when more came, the middle is lost but the
  // final character is always the last.
  virtual void Sequence(std::string_view seq) = 0;
  // An ESC followed by something other than "[": the sequence is dropped.
  virtual void Abandoned() = 0;
};

class AnsiParser {
 public:
  static constexpr size_t kBound = 255;

  enum class State : uint8_t {
    kText,        // showing text
    kEscape,      // ESC seen, "[" expected
    kCsi,         // collecting parameters up to a final character
    kTune,        // an "M" came: collecting a tune up to Ctrl-N
    kTuneEscape,  // ESC seen inside a tune, "[" expected
  };

  void Feed(uint8_t ch, AnsiEvents& out);
  // True while characters are collected instead of shown.
  bool InSequence() const { return state_ != State::kText; }
  State CurrentState() const { return state_; }
  void Reset();

 private:
  void Keep(uint8_t ch);
  void Finish(uint8_t final, AnsiEvents& out);
  void Drop();

  State state_ = State::kText;
  std::string collected_;
};
