#include "kit/ansi_parser.h"

namespace {

constexpr uint8_t kEsc = 27;
constexpr uint8_t kCtrlN = 14;
constexpr uint8_t kCr = 13;

bool IsFinal(uint8_t c) {
  switch (c) {
    case kCtrlN: case 'A': case 'B': case 'C': case 'D': case 'H':
    case 'J': case 'f': case 'm': case 's': case 'u':
      return true;
    default:
      return false;
  }
}

}  // namespace

void AnsiParser::Reset() { Drop(); }

void AnsiParser::Keep(uint8_t ch) {
  if (collected_.size() < kBound) collected_.push_back(static_cast<char>(ch));
}

// The final character replaces the last kept one when the bound was hit:
// the sequence still ends the way it was sent.
void AnsiParser::Finish(uint8_t final, AnsiEvents& out) {
  if (collected_.size() < kBound) collected_.push_back(static_cast<char>(final));
  else collected_.back() = static_cast<char>(final);
  std::string seq = std::move(collected_);
  Drop();
  out.Sequence(seq);
}

void AnsiParser::Drop() {
  collected_.clear();
  state_ = State::kText;
}

void AnsiParser::Feed(uint8_t ch, AnsiEvents& out) {
  if (ch == 12 || ch == 9) {
    out.Control(ch);
    return;
  }
  switch (state_) {
    case State::kText:
      if (ch == kEsc) {
        Keep(ch);
        state_ = State::kEscape;
      } else {
        out.Text(ch);
      }
      return;

    case State::kEscape:
    case State::kTuneEscape:
      if (ch == '[') {
        Keep(ch);
        state_ = state_ == State::kEscape ? State::kCsi : State::kTune;
        return;
      }
      // Dropping the sequence also ends a tune, so that the sequences after
      // it are read as sequences again.
      Drop();
      out.Abandoned();
      if (ch == kEsc) {
        Keep(ch);
        state_ = State::kEscape;
      } else {
        out.Text(ch);
      }
      return;

    case State::kCsi:
      if (ch == kEsc) {
        Keep(ch);
        state_ = State::kEscape;
      } else if (ch == kCr) {
        Drop();  // a sequence never spans a line end
      } else if (ch == 'M') {
        Keep(ch);
        state_ = State::kTune;
      } else if (IsFinal(ch)) {
        Finish(ch, out);
      } else {
        Keep(ch);
      }
      return;

    case State::kTune:
      if (ch == kEsc) {
        Keep(ch);
        state_ = State::kTuneEscape;
      } else if (ch == kCr) {
        Drop();
      } else if (ch == kCtrlN) {
        Finish(ch, out);
      } else {
        Keep(ch);
      }
      return;
  }
}
