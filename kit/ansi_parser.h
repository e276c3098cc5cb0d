// The local ANSI interpreter's parser: it only splits the byte stream into
// text, the two controls that act everywhere, complete control sequences,
// tunes and abandoned escapes, and reports them. Its state survives between
// bytes, so a sequence may arrive split across any number of writes.
//
// A control sequence is ESC "[", parameter bytes ("0" to "?"), intermediate
// bytes (blank to "/") and one final byte ("@" to "~"). A tune is
// introduced by ESC "[" "M", ESC "[" "N" or ESC "[" "|" with nothing
// between the "[" and the letter (ESC "[" "7" "M" is Delete Line) and ends
// at Ctrl-N, at the next ESC, or when it reaches kBound characters.
#pragma once
#include <algorithm>
#include <array>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// What the parser reports, in stream order.
class AnsiEvents {
 public:
  virtual ~AnsiEvents() = default;
  // A character outside any sequence, to be written to the console
  // (BEL, BS, CR and LF included).
  virtual void Text(uint8_t ch) = 0;
  // Characters outside any sequence in a row, none of them a control that
  // acts everywhere or an ESC: Text for each unless the receiver takes
  // them at once.
  virtual void TextRun(std::string_view run) {
    for (unsigned char c : run) Text(c);
  }
  // Form feed (12) or tab (9): they act even in the middle of a sequence,
  // which goes on collecting afterwards.
  virtual void Control(uint8_t ch) = 0;
  // A complete control sequence: ESC "[" ... final byte. At most kBound
  // characters; when more came, the middle is lost but the final byte is
  // always the last.
  virtual void Sequence(std::string_view seq) = 0;
  // A tune as the music player reads it: after ESC "[" "M" the "M" and the
  // tune (the "M" pairs with a leading F, B, N, L or S as in "MF"); after
  // ESC "[" "N" or ESC "[" "|" the tune alone. Line ends inside it are left
  // out.
  virtual void Tune(std::string_view tune) = 0;
  // An ESC followed by something other than "[": the escape is dropped.
  virtual void Abandoned() = 0;
};

// A receiver that takes nothing: for following where the parser stands
// without acting on what it reports.
class NoAnsiEvents final : public AnsiEvents {
 public:
  void Text(uint8_t) override {}
  void Control(uint8_t) override {}
  void Sequence(std::string_view) override {}
  void Tune(std::string_view) override {}
  void Abandoned() override {}
};

class AnsiParser {
 public:
  static constexpr size_t kBound = 255;
  // The letters that start a tune right after ESC "[".
  static constexpr bool IsTuneIntroducer(uint8_t c) { return c == 'M' || c == 'N' || c == '|'; }

  enum class State : uint8_t {
    kText,    // showing text
    kEscape,  // ESC seen, "[" expected
    kCsi,     // collecting parameter and intermediate bytes up to a final byte
    kTune,    // a tune's introducer came: collecting it up to its end
  };

  void Feed(uint8_t ch, AnsiEvents& out);
  // Feed for every byte in order; plain text between sequences is handed
  // over in runs (TextRun), and a whole sequence among the bytes is
  // reported where it stands.
  void Feed(std::string_view bytes, AnsiEvents& out);
  // The same for a receiver of a known class: its calls need no virtual
  // dispatch (the local console's interpreter takes every byte of output).
  // A receiver with `static constexpr bool kRepeatedSaveIsOne = true` is
  // told of ESC "[" "s" once for a run of them in a row.
  // A receiver with `void ShortSequence(std::string_view seq, unsigned n)`
  // is handed there, in place of Sequence, each whole sequence with no
  // parameter but one number of at most three digits (or none: 0), and
  // that number, unless it sets colours (they have their own reading): the
  // cursor moves and saves that animations send for nearly every cell.
  // A receiver may also watch for a moment to stop at: with
  // `size_t TextRunUntil(std::string_view)` (the characters of a run it
  // took, fewer when it wants to stop after the last of them) and
  // `bool Stopped()`, FeedRuns returns after the first byte that leaves the
  // parser outside any sequence with Stopped() true.
  // A receiver with `const char* Draw(const char* p, const char* end)` is
  // handed the bytes at hand from p on whenever the parser stands in text,
  // and returns how far it took them itself: text, and only sequences
  // that stand whole among them and end at a final byte that starts no
  // tune (as the parser would have reported them). The parser takes the
  // byte where it stopped, and hands it what follows again. Returns the
  // bytes fed.
  template <class Events>
  size_t FeedRuns(std::string_view bytes, Events& out);
  // True while characters are collected instead of shown.
  bool InSequence() const { return state_ != State::kText; }
  State CurrentState() const { return state_; }
  // The tune's introducer ("M", "N" or "|") while in kTune.
  // Bytes of the sequence or tune collected so far (2 after ESC "[").
  size_t CollectedLength() const { return length_; }
  uint8_t TuneIntroducer() const { return length_ > 2 ? static_cast<uint8_t>(collected_[2]) : 0; }
  void Reset();

 private:
  void Keep(uint8_t ch);
  void Finish(uint8_t final, AnsiEvents& out);
  void EndTune(AnsiEvents& out);
  void TextByte(uint8_t ch, AnsiEvents& out);
  void Drop();

  State state_ = State::kText;
  // What the current sequence or tune has collected: a fixed buffer, since
  // every byte of a picture passes here.
  std::array<char, kBound> collected_{};
  size_t length_ = 0;
};

namespace ansi_scan {

// Scans that look at a word of bytes in one step. The parameters of a
// sequence are looked at eight bytes at a time where eight are left (on a
// machine that keeps the first byte of a word lowest): a loop over the
// bytes one by one ends at a different count for every sequence, and the
// processor mispredicts that end every time.
constexpr bool kWords = std::endian::native == std::endian::little;
constexpr uint64_t kOnes = 0x0101010101010101ull;

inline uint64_t Word(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// The parameters from p up to the final byte at `last` as one number of at
// most three digits (none reads as 0; the cursor moves of animations, as
// "ESC [ 4 1 C"), or false. Read without a loop, whose end would depend on
// the count of digits: p[0] to p[2], the final byte standing in for those
// beyond the count, all of them within the sequence.
inline bool ShortNumber(const char* p, const char* last, unsigned& n) {
  const std::ptrdiff_t count = last - p;
  if (count > 3) return false;
  const unsigned d0 = static_cast<unsigned char>(p[0]) - '0';
  const unsigned d1 = static_cast<unsigned char>(p[count > 1 ? 1 : 0]) - '0';
  const unsigned d2 = static_cast<unsigned char>(p[count > 2 ? 2 : 0]) - '0';
  if ((count > 0 && d0 > 9) | (count > 1 && d1 > 9) | (count > 2 && d2 > 9)) return false;
  unsigned v = count > 0 ? d0 : 0;
  v = count > 1 ? v * 10 + d1 : v;
  n = count > 2 ? v * 10 + d2 : v;
  return true;
}

// The first byte from p on that is no parameter or intermediate byte
// (blank to "?": the bytes whose top three bits are 001).
inline const char* ParametersEnd(const char* p, const char* end) {
  if constexpr (kWords) {
    for (; end - p >= 8; p += 8) {
      uint64_t others = (Word(p) & (kOnes * 0xE0)) ^ (kOnes * 0x20);
      if (others) return p + std::countr_zero(others) / 8;
    }
  }
  while (p < end && (static_cast<uint8_t>(*p) & 0xE0) == 0x20) ++p;
  return p;
}

// Past every ESC "[" "s" in a row from p on: four at a step (twelve
// bytes, compared as two words that overlap) while four are there, then
// one at a time.
inline const char* SavesEnd(const char* p, const char* end) {
  static constexpr char kFour[] = "\x1b[s\x1b[s\x1b[s\x1b[s";
  while (end - p >= 12 && Word(p) == Word(kFour) && Word(p + 4) == Word(kFour + 4)) p += 12;
  while (end - p >= 3 && p[0] == 27 && p[1] == '[' && p[2] == 's') p += 3;
  return p;
}

}  // namespace ansi_scan

template <class Events>
size_t AnsiParser::FeedRuns(std::string_view bytes, Events& out) {
  constexpr char kEsc = 27;
  constexpr bool kStops = requires(Events& e, std::string_view v) {
    { e.TextRunUntil(v) } -> std::convertible_to<size_t>;
    { e.Stopped() } -> std::convertible_to<bool>;
  };
  constexpr bool kShort = requires(Events& e, std::string_view v, unsigned n) { e.ShortSequence(v, n); };
  constexpr bool kSavesAsOne = requires { requires Events::kRepeatedSaveIsOne; };
  constexpr bool kDraws = requires(Events& e, const char* c) {
    { e.Draw(c, c) } -> std::same_as<const char*>;
  };
  auto IsFinal = [](uint8_t c) { return c >= 0x40 && c <= 0x7E; };
  const char* p = bytes.data();
  const char* end = p + bytes.size();
  auto Fed = [&] { return static_cast<size_t>(p - bytes.data()); };
  while (p < end) {
    if (state_ == State::kText) {
      if constexpr (kDraws) {
        p = out.Draw(p, end);
        if (p == end) return Fed();
      }
      const char* run = p;
      while (p < end && *p != kEsc && *p != 12 && *p != 9) ++p;
      if (p > run) {
        std::string_view text(run, static_cast<size_t>(p - run));
        if constexpr (kStops) {
          size_t took = out.TextRunUntil(text);
          if (took < text.size() || out.Stopped()) {
            p = run + took;
            return Fed();
          }
        } else {
          out.TextRun(text);
        }
      }
      if (p == end) return Fed();
      if (*p == kEsc && p + 1 < end && p[1] == '[') {
        // A whole sequence in the bytes at hand is reported where it
        // stands, as the byte-by-byte path would have collected it: its
        // parameter bytes, then a final byte that starts no tune.
        if constexpr (kShort && kSavesAsOne && !kStops) {
          // A save, the commonest sequence of animations (around nearly
          // every cell, and in runs): told at once, the copies after it
          // passed over.
          if (end - p >= 3 && p[2] == 's') {
            out.ShortSequence(std::string_view(p, 3), 0);
            p = ansi_scan::SavesEnd(p + 3, end);
            continue;
          }
        }
        const char* q = ansi_scan::ParametersEnd(p + 2, end);
        if (q < end && IsFinal(static_cast<uint8_t>(*q)) && static_cast<size_t>(q + 1 - p) < kBound &&
            !(q == p + 2 && IsTuneIntroducer(static_cast<uint8_t>(*q)))) {
          const std::string_view seq(p, static_cast<size_t>(q + 1 - p));
          if constexpr (kShort) {
            unsigned number;
            if (*q != 'm' && ansi_scan::ShortNumber(p + 2, q, number)) out.ShortSequence(seq, number);
            else out.Sequence(seq);
          } else {
            out.Sequence(seq);
          }
          if constexpr (kStops) {
            if (out.Stopped()) {
              p = q + 1;
              return Fed();
            }
          }
          if constexpr (kSavesAsOne && !(kShort && !kStops)) {
            // Animations pad their timing with runs of ESC "[" "s" (a
            // dozen in a row is common): saving the same cursor again
            // changes nothing, so the copies that follow are passed over.
            if (q == p + 2 && *q == 's') {
              p = ansi_scan::SavesEnd(q + 1, end);
              continue;
            }
          }
          p = q + 1;
          continue;
        }
        // The usual start of a sequence, taken in one step.
        collected_[0] = static_cast<char>(kEsc);
        collected_[1] = '[';
        length_ = 2;
        state_ = State::kCsi;
        p += 2;
        continue;
      }
    } else if (state_ == State::kCsi) {
      // Parameter bytes in a row, kept up to the bound.
      const char* q = ansi_scan::ParametersEnd(p, end);
      size_t n = std::min(static_cast<size_t>(q - p), kBound - length_);
      std::memcpy(collected_.data() + length_, p, n);
      length_ += n;
      p = q;
      if (p == end) return Fed();
    }
    Feed(static_cast<uint8_t>(*p++), static_cast<AnsiEvents&>(out));
    if constexpr (kStops) {
      if (state_ == State::kText && out.Stopped()) return Fed();
    }
  }
  return Fed();
}
