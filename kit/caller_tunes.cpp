#include "kit/caller_tunes.h"

#include <cstdint>
#include <cstring>

#include "kit/ansi_parser.h"
#include "kit/session.h"

namespace {

using State = AnsiParser::State;


class Rewriter {
 public:
  void Reset() {
    parser_.Reset();
    held_.clear();
    head_.clear();
    holding_ = false;
  }

  void Byte(uint8_t c, std::string& out) {
    State before = parser_.CurrentState();
    // QUIET takes BEL out of the local copy only; the local parser never
    // sees it, so neither does this one.
    if (!(c == 7 && Session.Quiet)) parser_.Feed(c, ignore_);
    State after = parser_.CurrentState();
    bool off = Session.TuneIntro == MusicIntro::kOff;

    if (before == State::kCsi && after == State::kTune) {
      held_.clear();  // ESC "[": the introducer is written anew
      fileIntro_ = c;
      holding_ = !off;
      return;
    }
    if (before == State::kTune) {
      if (after == State::kEscape) {  // the ESC that ended the tune
        if (holding_) Emit(out);
        held_.assign(1, static_cast<char>(c));
      } else if (off) {
        // left out, the Ctrl-N too
      } else if (holding_) {
        head_ += static_cast<char>(c);
        if (after != State::kTune || Decided()) Emit(out);
      } else {
        out += static_cast<char>(c);
      }
      return;
    }
    if (c == 9 || c == 12) {
      out += static_cast<char>(c);  // acts at once, even inside a sequence
    } else if (after == State::kEscape) {
      out += held_;
      held_.assign(1, static_cast<char>(c));
    } else if (before == State::kEscape && after == State::kCsi) {
      held_ += static_cast<char>(c);
    } else {
      out += held_;
      held_.clear();
      out += static_cast<char>(c);
    }
  }

 private:
  // The tune's first letters, line ends left out.
  std::string Letters() const {
    std::string s;
    for (char ch : head_)
      if (ch != '\r' && ch != '\n') s += ch;
    return s;
  }
  bool Decided() const {
    std::string s = Letters();
    return !s.empty() && (s.size() >= 2 || (s[0] != 'N' && s[0] != 'n'));
  }
  // After ESC [ M a leading B, F, L, S (or N without a number) is read as
  // if an "M" stood before it.
  bool SharedM() const {
    std::string s = Letters();
    if (fileIntro_ != 'M' || s.empty()) return false;
    if (std::strchr("BbFfLlSs", s[0]) != nullptr) return true;
    return (s[0] == 'N' || s[0] == 'n') && !(s.size() > 1 && s[1] >= '0' && s[1] <= '9');
  }
  void Emit(std::string& out) {
    switch (Session.TuneIntro) {
      case MusicIntro::kN: out += "\x1b[N"; break;
      case MusicIntro::kBar: out += "\x1b[|"; break;
      default: out += "\x1b["; out += static_cast<char>(fileIntro_); break;
    }
    if (Session.TuneIntro != MusicIntro::kAsFile && SharedM()) out += 'M';
    out += head_;
    head_.clear();
    holding_ = false;
  }

  AnsiParser parser_;
  NoAnsiEvents ignore_;  // the parser's events are the local interpreter's business
  std::string held_;   // ESC, or ESC "[", not yet known to start a tune
  std::string head_;   // a tune's first bytes while its introducer waits
  uint8_t fileIntro_ = 0;
  bool holding_ = false;
};

Rewriter rewriter;

}  // namespace

void CallerTunes(std::string_view text, std::string& out) {
  for (unsigned char c : text) rewriter.Byte(c, out);
}

void CallerTunesReset() { rewriter.Reset(); }
