#include "kit/vt_form.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kColumns = 80;

// A parameter as the local interpreter reads it: digits, none read as 0.
unsigned Number(std::string_view s, size_t& pos) {
  unsigned n = 0;
  while (pos < s.size() && static_cast<unsigned>(s[pos] - '0') <= 9) {
    n = std::min(65535u, n * 10 + static_cast<unsigned>(s[pos] - '0'));
    ++pos;
  }
  return n;
}

int AtLeastOne(unsigned n) { return n == 0 ? 1 : static_cast<int>(n); }

// The SGR numbers a DOS screen carries out.
bool DosColour(unsigned n) { return n == 0 || n == 1 || n == 5 || n == 7 || n == 27 || (n >= 30 && n <= 37) || (n >= 40 && n <= 47); }

void AppendNumber(std::string& out, unsigned n) { out += std::to_string(n); }

}  // namespace

class VtForm::Events final : public AnsiEvents {
 public:
  Events(VtForm& form, std::string& out) : form_(form), out_(out) {}

  void Text(uint8_t ch) override {
    switch (ch) {
      case 7: out_ += static_cast<char>(ch); return;
      case 8:
        form_.Settle(out_);
        if (form_.x_ > 1) --form_.x_;
        out_ += static_cast<char>(ch);
        return;
      case 10:
        form_.Settle(out_);
        form_.LineFeed();
        out_ += static_cast<char>(ch);
        return;
      case 13:
        form_.Settle(out_);
        form_.x_ = 1;
        out_ += static_cast<char>(ch);
        return;
      default: form_.Glyph(ch, out_); return;
    }
  }
  void TextRun(std::string_view run) override {
    for (unsigned char c : run) Text(c);
  }
  void Control(uint8_t ch) override {
    if (ch == 12) {
      // Nothing held matters on a cleared screen.
      form_.wrapHeld_ = false;
      out_ += "\x1b[2J\x1b[H";
      form_.x_ = form_.y_ = 1;
      return;
    }
    for (int i = 0; i < 8; ++i) {
      form_.Glyph(' ', out_);
      if (form_.x_ % 8 == 1) return;
    }
  }
  void Sequence(std::string_view seq) override { form_.Sequence(seq, out_); }
  void Tune(std::string_view) override {}
  void Abandoned() override { form_.dropBoldBlink_ = true; }

 private:
  VtForm& form_;
  std::string& out_;
};

void VtForm::SetRows(int rows) {
  rows_ = std::clamp(rows, 2, 255);
  if (!region_) bottom_ = rows_;
  y_ = std::min(y_, rows_);
}

void VtForm::Reset() {
  parser_.Reset();
  x_ = y_ = 1;
  savedX_ = savedY_ = 0;
  top_ = 1;
  bottom_ = rows_;
  region_ = false;
  wrapHeld_ = false;
  dropBoldBlink_ = false;
  ice_ = false;
  background_ = 0;
  blink_ = false;
}

void VtForm::Settle(std::string& out) {
  if (!wrapHeld_) return;
  out += "\r\n";
  wrapHeld_ = false;
}

void VtForm::LineFeed() {
  // At the region's bottom (the screen's, without one) the rows scroll and
  // the cursor stays; below a region the last row does not scroll.
  if (y_ == bottom_) return;
  if (y_ < rows_) ++y_;
}

void VtForm::Glyph(uint8_t c, std::string& out) {
  if (!utf8_ && (c < 32 || c == 127)) c = ' ';
  out += static_cast<char>(c);
  // A held wrap is the VT terminal's own before this glyph.
  wrapHeld_ = false;
  if (x_ < kColumns) {
    ++x_;
    return;
  }
  x_ = 1;
  LineFeed();
  wrapHeld_ = true;
}

void VtForm::Place(std::string& out) const {
  out += "\x1b[";
  AppendNumber(out, static_cast<unsigned>(y_));
  out += ';';
  AppendNumber(out, static_cast<unsigned>(x_));
  out += 'H';
}

void VtForm::Colours(std::string_view seq, std::string& out) {
  std::string kept;
  auto Keep = [&kept](unsigned n) {
    if (!kept.empty()) kept += ';';
    AppendNumber(kept, n);
  };
  bool background = false;  // the background (or blink) changed here
  if (dropBoldBlink_) {
    kept = "22;25";
    background = blink_;
    blink_ = false;
  }
  size_t pos = 2;
  for (;;) {
    unsigned n = Number(seq, pos);
    if (DosColour(n)) {
      if (n == 0) background_ = 0, blink_ = false;
      else if (n == 5) blink_ = background = true;
      else if (n >= 40 && n <= 47) background_ = n - 40, background = true;
      // With iCE colours the background goes once, at the end, as it looks.
      if (!(ice_ && (n == 5 || (n >= 40 && n <= 47)))) Keep(n);
    }
    if (pos >= seq.size() || seq[pos] != ';') break;
    ++pos;
  }
  if (ice_ && background) Keep((blink_ ? 100 : 40) + background_);
  dropBoldBlink_ = false;
  if (kept.empty()) return;
  out += "\x1b[";
  out += kept;
  out += 'm';
}

void VtForm::Sequence(std::string_view seq, std::string& out) {
  if (seq.size() < 3) return;
  uint8_t lead = static_cast<uint8_t>(seq[2]);
  if (seq == "\x1b[?33h" || seq == "\x1b[?33l") return Ice(seq[5] == 'h', out);
  if (lead >= '<' && lead <= '?') return;  // private: no DOS screen has them
  for (size_t i = 2; i + 1 < seq.size(); ++i)
    if (seq[i] >= 0x20 && seq[i] <= 0x2F) return;
  const char final = seq.back();
  size_t pos = 2;
  unsigned first = Number(seq, pos);
  if (pos < seq.size() && seq[pos] == ';') ++pos;
  unsigned second = Number(seq, pos);
  switch (final) {
    case 'm':
      Settle(out);
      Colours(seq, out);
      return;
    case 'A': {
      Settle(out);
      int limit = region_ && y_ >= top_ ? top_ : 1;
      if (y_ > limit) y_ = std::max(limit, y_ - AtLeastOne(first));
      break;
    }
    case 'B': {
      Settle(out);
      int limit = region_ && y_ <= bottom_ ? bottom_ : rows_;
      if (y_ < limit) y_ = std::min(limit, y_ + AtLeastOne(first));
      break;
    }
    case 'C':
      Settle(out);
      x_ = std::min(kColumns, x_ + AtLeastOne(first));
      break;
    case 'D':
      Settle(out);
      x_ = std::max(1, x_ - AtLeastOne(first));
      break;
    case 'H':
    case 'f':
      Settle(out);
      y_ = std::min(rows_, AtLeastOne(first));
      x_ = std::min(kColumns, AtLeastOne(second));
      break;
    case 'J':
      if (first > 2) return;
      Settle(out);
      out += seq;
      if (first == 2) {
        out += "\x1b[H";
        x_ = y_ = 1;
      }
      return;
    case 'K':
      if (first > 2) return;
      Settle(out);
      break;
    case 'L':
    case 'M':
      Settle(out);
      out += seq;
      Place(out);
      return;
    case 's':
      savedX_ = x_;
      savedY_ = y_;
      return;
    case 'u':
      // Nothing saved yet: the DOS screen ignores the move to 0,0.
      if (savedX_ < 1 || savedY_ < 1) return;
      Settle(out);
      x_ = savedX_;
      y_ = savedY_;
      Place(out);
      return;
    case 'r': {
      int top = AtLeastOne(first);
      int bottom = second == 0 ? rows_ : static_cast<int>(second);
      if (top >= bottom || bottom > rows_) return;
      Settle(out);
      top_ = top;
      bottom_ = bottom;
      region_ = !(top == 1 && bottom == rows_);
      x_ = y_ = 1;
      break;
    }
    default: return;
  }
  out += seq;
}

// The door switches iCE colours around a picture drawn for them; cells
// already drawn keep how they look.
void VtForm::Ice(bool on, std::string& out) {
  if (on == ice_) return;
  ice_ = on;
  if (!blink_) return;
  out += "\x1b[";
  if (!on) out += "5;";
  AppendNumber(out, (on ? 100 : 40) + background_);
  out += 'm';
}

void VtForm::Filter(std::string_view in, std::string& out) {
  Events events(*this, out);
  if (!quietBells_ || std::memchr(in.data(), 7, in.size()) == nullptr) {
    parser_.FeedRuns(in, events);
    return;
  }
  for (unsigned char c : in) {
    if (c == 7) out += '\a';
    else parser_.Feed(c, events);
  }
}
