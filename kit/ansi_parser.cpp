#include "kit/ansi_parser.h"

#include <algorithm>

namespace {

constexpr uint8_t kEsc = 27;
constexpr uint8_t kCtrlN = 14;
constexpr uint8_t kCr = 13;
constexpr uint8_t kLf = 10;

bool IsParameterOrIntermediate(uint8_t c) { return c >= 0x20 && c <= 0x3F; }
bool IsFinal(uint8_t c) { return c >= 0x40 && c <= 0x7E; }

}  // namespace

void AnsiParser::Reset() { Drop(); }

void AnsiParser::Keep(uint8_t ch) {
  if (length_ < kBound) collected_[length_++] = static_cast<char>(ch);
}

// The final byte replaces the last kept one when the bound was hit: the
// sequence still ends the way it was sent. The parser is back in text
// before the sequence is reported (the report reads the collected bytes in
// place; nothing it does feeds the parser).
void AnsiParser::Finish(uint8_t final, AnsiEvents& out) {
  if (length_ < kBound) collected_[length_++] = static_cast<char>(final);
  else collected_[kBound - 1] = static_cast<char>(final);
  size_t n = length_;
  Drop();
  out.Sequence(std::string_view(collected_.data(), n));
}

// After ESC "[" "M" the player reads from the "M" on; the other two
// introducers are no part of the tune.
void AnsiParser::EndTune(AnsiEvents& out) {
  size_t start = TuneIntroducer() == 'M' ? 2 : 3;
  size_t n = length_;
  Drop();
  out.Tune(std::string_view(collected_.data(), n).substr(std::min(start, n)));
}

// A byte where text stands: an ESC starts a sequence, any other byte shows.
void AnsiParser::TextByte(uint8_t ch, AnsiEvents& out) {
  if (ch == kEsc) {
    Keep(ch);
    state_ = State::kEscape;
  } else {
    out.Text(ch);
  }
}

void AnsiParser::Drop() {
  length_ = 0;
  state_ = State::kText;
}

void AnsiParser::Feed(uint8_t ch, AnsiEvents& out) {
  if (ch == 12 || ch == 9) {
    out.Control(ch);
    return;
  }
  switch (state_) {
    case State::kText: return TextByte(ch, out);

    case State::kEscape:
      if (ch == '[') {
        Keep(ch);
        state_ = State::kCsi;
        return;
      }
      Drop();
      out.Abandoned();
      return TextByte(ch, out);

    case State::kCsi:
      if (IsParameterOrIntermediate(ch)) {
        Keep(ch);
      } else if (IsFinal(ch)) {
        if (length_ == 2 && IsTuneIntroducer(ch)) {
          Keep(ch);
          state_ = State::kTune;
        } else {
          Finish(ch, out);
        }
      } else if (ch == kEsc) {
        // A fresh sequence replaces the unfinished one.
        length_ = 1;
        state_ = State::kEscape;
      } else if (ch == kCr) {
        Drop();  // a sequence never spans a line end
      } else {
        // A byte no sequence holds: the sequence is dropped, the byte shows.
        Drop();
        out.Text(ch);
      }
      return;

    case State::kTune:
      if (ch == kCtrlN) {
        EndTune(out);
      } else if (ch == kEsc) {
        // A tune without its Ctrl-N ends where the next sequence starts.
        EndTune(out);
        Keep(ch);
        state_ = State::kEscape;
      } else if (ch != kCr && ch != kLf) {
        Keep(ch);
        if (length_ == kBound) EndTune(out);
      }
      return;
  }
}

void AnsiParser::Feed(std::string_view bytes, AnsiEvents& out) { FeedRuns(bytes, out); }
