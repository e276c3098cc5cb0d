#include "kit/caller_modes.h"

#include <cstring>
#include <map>

#include "kit/ansi_parser.h"

namespace {

constexpr int kBrightBackgrounds = 33;

// A mode: its number, private ("?") or not.
struct Mode {
  bool dec = false;
  unsigned number = 0;
  bool operator<(const Mode& o) const { return dec != o.dec ? dec < o.dec : number < o.number; }
};

bool StartValue(const Mode& m) { return m.dec && (m.number == 7 || m.number == 8 || m.number == 25); }

class Watch final : public AnsiEvents {
 public:
  void Text(uint8_t) override {}
  void TextRun(std::string_view) override {}
  void Control(uint8_t) override {}
  void Tune(std::string_view) override {}
  void Abandoned() override {}
  // ESC [ (?) n ; n ... h or l.
  void Sequence(std::string_view seq) override {
    char final = seq.back();
    if (final != 'h' && final != 'l') return;
    size_t pos = 2;
    bool dec = pos < seq.size() && seq[pos] == '?';
    if (dec) ++pos;
    while (pos + 1 < seq.size()) {
      unsigned n = 0;
      bool digits = false;
      while (pos + 1 < seq.size() && seq[pos] >= '0' && seq[pos] <= '9') {
        n = n * 10 + static_cast<unsigned>(seq[pos] - '0');
        if (n > 65535) n = 65535;
        digits = true;
        ++pos;
      }
      if (digits) Set(Mode{dec, n}, final == 'h');
      if (pos + 1 < seq.size() && seq[pos] != ';') return;  // not a plain list
      ++pos;
    }
  }

  void Set(const Mode& m, bool on) {
    if (marked && !before.count(m)) before[m] = Now(m);
    now[m] = on;
  }
  bool Now(const Mode& m) const {
    auto it = now.find(m);
    return it == now.end() ? StartValue(m) : it->second;
  }

  AnsiParser parser;
  std::map<Mode, bool> now;     // what the door has sent
  std::map<Mode, bool> before;  // changed since the mark: the value then
  bool marked = false;
};

Watch watch;

}  // namespace

void CallerModesWatch(std::string_view text) {
  // Text without an escape leaves a parser in text where it was.
  if (!watch.parser.InSequence() && std::memchr(text.data(), 27, text.size()) == nullptr) return;
  watch.parser.FeedRuns(text, watch);
}

void CallerModesMark() {
  watch.before.clear();
  watch.marked = true;
}

std::string CallerModesUndo(bool keepLooks) {
  std::string out;
  for (auto it = watch.before.begin(); it != watch.before.end();) {
    const Mode& m = it->first;
    if (keepLooks && m.dec && m.number == kBrightBackgrounds) {
      ++it;
      continue;
    }
    if (watch.Now(m) != it->second) {
      out += m.dec ? "\x1b[?" : "\x1b[";
      out += std::to_string(m.number);
      out += it->second ? 'h' : 'l';
      // Set back already: the watch meets these bytes again when they are
      // sent, and finds nothing changed.
      watch.now[m] = it->second;
    }
    it = watch.before.erase(it);
  }
  return out;
}

void CallerModesReset() { watch = Watch{}; }
