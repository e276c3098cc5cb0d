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

// Every byte of a picture passes here on its way to any caller, so the
// watch does not parse the stream: it looks for the "?" of ESC "[" "?",
// which art hardly ever holds elsewhere, and reads the parameters and the
// final "h" or "l" after it. A sequence the end of a piece cuts is kept
// for the next piece, and so are the last two bytes (an ESC "[" whose "?"
// comes in the next one).
class Watch {
 public:
  void Scan(std::string_view text) {
    if (!held.empty()) {
      std::string joined = std::move(held);
      held.clear();
      joined.append(text);
      last[0] = last[1] = 0;
      ScanPiece(joined);
      return;
    }
    ScanPiece(text);
  }

  void ScanPiece(std::string_view text) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    for (const char* p = begin; p < end;) {
      const char* q = static_cast<const char*>(std::memchr(p, '?', static_cast<size_t>(end - p)));
      if (q == nullptr) break;
      if (!Introduced(begin, q)) {
        p = q + 1;
        continue;
      }
      const char* r = ansi_scan::ParametersEnd(q + 1, end);
      if (r == end) {
        // Cut: kept whole for the next piece, unless longer than any
        // sequence.
        if (end - q < static_cast<long>(AnsiParser::kBound)) held = "\x1b[" + std::string(q, end);
        return;
      }
      if (*r == 'h' || *r == 'l') Sequence("\x1b[" + std::string(q, r + 1));
      p = r;
    }
    if (text.size() >= 2) {
      last[0] = end[-2];
      last[1] = end[-1];
    } else if (text.size() == 1) {
      last[0] = last[1];
      last[1] = end[-1];
    }
  }
  // ESC "[" right before the "?" at q, in this piece or at the end of the
  // one before.
  bool Introduced(const char* begin, const char* q) const {
    if (q - begin >= 2) return q[-2] == 27 && q[-1] == '[';
    if (q - begin == 1) return last[1] == 27 && q[-1] == '[';
    return last[0] == 27 && last[1] == '[';
  }

  // ESC [ (?) n ; n ... h or l.
  void Sequence(const std::string& seq) {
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

  std::string held;
  char last[2] = {0, 0};
  std::map<Mode, bool> now;     // what the door has sent
  std::map<Mode, bool> before;  // changed since the mark: the value then
  bool marked = false;
};

Watch watch;

}  // namespace

void CallerModesWatch(std::string_view text) { watch.Scan(text); }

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
