#include "kit/charset.h"

#include "platform/files/cp437.h"

namespace {
constexpr uint8_t kEsc = 27;
}

void CallerEncoder::Encode(std::string_view cp437, std::string& out) {
  for (unsigned char b : cp437) {
    switch (state_) {
      case State::kEsc:
        if (b >= 0x20 && b <= 0x7E) {
          out += static_cast<char>(b);
          // ESC [ opens a control sequence; ESC with intermediates (ESC ( B)
          // waits for its final byte; anything else ends the escape.
          state_ = b == '[' ? State::kCsi : (b <= 0x2F ? State::kEsc : State::kText);
          continue;
        }
        state_ = State::kText;  // broken escape: the byte is text again
        break;
      case State::kCsi:
        if (b >= 0x20 && b <= 0x7E) {
          out += static_cast<char>(b);
          if (b >= 0x40) state_ = State::kText;  // final byte
          continue;
        }
        state_ = State::kText;
        break;
      case State::kText:
        break;
    }
    if (b == kEsc) {
      out += static_cast<char>(b);
      state_ = State::kEsc;
    } else if (b >= 0x20 && b < 0x7F) {
      out += static_cast<char>(b);  // ASCII
    } else if (b < 0x20 && (!glyphControls_ || b == 7 || b == 8 || b == 10 || b == 13)) {
      out += static_cast<char>(b);  // control characters
    } else {
      plat::AppendUtf8(out, plat::Cp437ToUnicode(b));  // 127 is the house
    }
  }
}

void CallerDecoder::Finish(std::string& out) {
  bool valid = cp_ >= min_ && cp_ <= 0x10FFFF && !(cp_ >= 0xD800 && cp_ <= 0xDFFF);
  int b = valid ? plat::UnicodeToCp437(cp_) : -1;
  out += static_cast<char>(b < 0 ? '?' : b);
}

void CallerDecoder::Feed(uint8_t b, std::string& out) {
  if (need_ > 0) {
    if ((b & 0xC0) == 0x80) {
      cp_ = (cp_ << 6) | (b & 0x3F);
      if (--need_ == 0) Finish(out);
      return;
    }
    need_ = 0;
    out += '?';  // the sequence broke off; b starts afresh
  }
  if (b < 0x80) {
    out += static_cast<char>(b);
  } else if ((b & 0xE0) == 0xC0) {
    cp_ = b & 0x1F, need_ = 1, min_ = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    cp_ = b & 0x0F, need_ = 2, min_ = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    cp_ = b & 0x07, need_ = 3, min_ = 0x10000;
  } else {
    out += '?';  // a stray continuation byte or 0xF8..0xFF
  }
}

std::string Cp437ToCaller(std::string_view cp437) {
  CallerEncoder e;
  std::string out;
  e.Encode(cp437, out);
  return out;
}

std::string CallerToCp437(std::string_view utf8) {
  CallerDecoder d;
  std::string out;
  for (unsigned char b : utf8) d.Feed(b, out);
  if (d.Partial()) out += '?';
  return out;
}
