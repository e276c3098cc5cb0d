// CHARSET UTF8: the door speaks CP437, the caller's terminal UTF-8. Output
// is translated CP437 -> UTF-8 and typed keys UTF-8 -> CP437; control
// characters and escape sequences pass untouched, so colours, cursor moves
// and ANSI music reach the caller as they were written.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Door output to the caller's UTF-8. Keeps its place inside an escape
// sequence, so a sequence may be split across calls.
class CallerEncoder {
 public:
  // Appends the caller's form of the CP437 bytes to out.
  void Encode(std::string_view cp437, std::string& out);
  // For a VT-style terminal: the low bytes the DOS screen draws as glyphs
  // (all but BEL, BS, LF, CR and ESC) go as those glyphs, not as controls.
  void SetGlyphControls(bool on) { glyphControls_ = on; }

 private:
  bool glyphControls_ = false;
  enum class State { kText, kEsc, kCsi };
  State state_ = State::kText;
};

// The caller's UTF-8 keys to CP437, one byte at a time (a character may be
// split across reads).
class CallerDecoder {
 public:
  // Takes one byte; appends a CP437 byte to out when a character is
  // complete. A character CP437 cannot show and a broken sequence give "?".
  void Feed(uint8_t b, std::string& out);
  // A character has begun and is not complete yet.
  bool Partial() const { return need_ > 0; }

 private:
  void Finish(std::string& out);
  char32_t cp_ = 0;
  char32_t min_ = 0;
  int need_ = 0;
};

// Whole texts at once (a fresh encoder or decoder each).
std::string Cp437ToCaller(std::string_view cp437);
std::string CallerToCp437(std::string_view utf8);
