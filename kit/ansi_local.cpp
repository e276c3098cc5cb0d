#include "kit/ansi_local.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "kit/ansi_parser.h"
#include "kit/caller_tunes.h"
#include "kit/local_copy_thread.h"
#include "kit/local_screen.h"
#include "kit/music.h"
#include "kit/session.h"
#include "platform/devices.h"

namespace {

// ANSI colour order (black, red, green, yellow, blue, magenta, cyan, white)
// onto the PC's.
constexpr std::array<uint8_t, 8> AnsiPcColors = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr int kMaxRow = 25;
constexpr int kMaxColumn = 80;

// What SGR sets.
struct Colours {
  uint8_t Foreground = 15;
  uint8_t Background = 0;
  bool Bold = false;
  bool Blink = false;
  bool Reverse = false;
};

struct Attributes : Colours {
  int SavedColumn = 0, SavedRow = 0;
};

Attributes attrs;

// The scroll region (ESC [ top ; bottom r), rows of the window; bottom 0
// when there is none. BBS terminals and VT-style ones both keep it, and a
// picture captured from one expects it: line feeds and wraps at its bottom
// scroll only the region, Insert and Delete Line act inside it, and the
// cursor moves up and down stop at its edges.
struct Region {
  int Top = 1, Bottom = 0;
  bool Active() const { return Bottom != 0; }
};

Region region;

// A parameter: digits (none reads as 0), large values stop at 65535.
uint16_t ReadNumber(std::string_view s, size_t& pos) {
  unsigned n = 0;
  while (pos < s.size() && static_cast<unsigned>(s[pos] - '0') <= 9) {
    n = n * 10 + static_cast<unsigned>(s[pos] - '0');
    if (n > 65535) n = 65535;
    ++pos;
  }
  return static_cast<uint16_t>(n);
}

// "Missing or 0" counts as 1 for moves and positions.
int AtLeastOne(uint16_t n) { return n == 0 ? 1 : n; }

// The cursor moves read the cursor once and move it at most once: an
// animation sends one for nearly every cell it draws. They move the
// console's cursor, or the one in hand while a run is drawn (Draw): both
// have WhereX, WhereY and GotoXY (the Pen also GotoX and GotoY, which
// check only the coordinate they change). Up and down stop at the scroll
// region's edges (Draw, which runs without one, says so).

// GotoXY to a column of the cursor's row, and to a row in its column.
template <class Cursor>
inline void GotoX(Cursor& c, int x) {
  c.GotoXY(x, c.WhereY());
}
template <class Cursor>
inline void GotoY(Cursor& c, int y) {
  c.GotoXY(c.WhereX(), y);
}
inline void GotoX(plat::Screen::Pen& c, int x) { c.GotoX(x); }
inline void GotoY(plat::Screen::Pen& c, int y) { c.GotoY(y); }

// CUU - Cursor Up (inside a region, to its top at most)
template <class Cursor>
inline void CUU(Cursor& c, int n, const Region& r = region) {
  const int y = c.WhereY();
  const int limit = r.Active() && y >= r.Top ? r.Top : 1;
  if (y > limit) GotoY(c, std::max(limit, y - n));
}
// CUD - Cursor Down (inside a region, to its bottom at most)
template <class Cursor>
inline void CUD(Cursor& c, int n, const Region& r = region) {
  const int y = c.WhereY();
  const int limit = r.Active() && y <= r.Bottom ? r.Bottom : kMaxRow;
  if (y < limit) GotoY(c, std::min(limit, y + n));
}
// CUF - Cursor Forward
template <class Cursor>
inline void CUF(Cursor& c, int n) {
  const int x = c.WhereX();
  if (x < kMaxColumn) GotoX(c, std::min(kMaxColumn, x + n));
}
// CUB - Cursor Back
template <class Cursor>
inline void CUB(Cursor& c, int n) {
  const int x = c.WhereX();
  if (x > 1) GotoX(c, std::max(1, x - n));
}
// SCP - Save Cursor Position
template <class Cursor>
inline void Save(const Cursor& c) {
  attrs.SavedColumn = c.WhereX();
  attrs.SavedRow = c.WhereY();
}
// RCP - Restore Cursor Position
template <class Cursor>
inline void Restore(Cursor& c) {
  c.GotoXY(attrs.SavedColumn, attrs.SavedRow);
}
// CUP - Cursor Position (also HVP, "f"): row, then column.
template <class Cursor>
inline void CUP(Cursor& c, uint16_t row, uint16_t column) {
  c.GotoXY(std::min(kMaxColumn, AtLeastOne(column)), std::min(kMaxRow, AtLeastOne(row)));
}

// One SGR number: 0 normal, 1 bold, 5 blink, 7 reverse, 27 not reverse,
// 30..37 foreground, 40..47 background; the rest change nothing.
inline void Apply(Colours& a, unsigned n) {
  switch (n) {
    case 0:
      a.Foreground = 7;
      a.Background = 0;
      a.Bold = a.Blink = a.Reverse = false;
      return;
    case 1: a.Bold = true; return;
    case 5: a.Blink = true; return;
    case 7: a.Reverse = true; return;
    case 27: a.Reverse = false; return;
    default:
      if (n - 30 < 8) a.Foreground = AnsiPcColors[n - 30];
      else if (n - 40 < 8) a.Background = AnsiPcColors[n - 40];
      return;
  }
}

// The console's attribute from the interpreter's colours. Bold sets the
// bright bit rather than adding 8, so the start colour 15 stays bright
// white instead of carrying into the background. Reverse video swaps the
// two colours; bold still brightens the letters.
inline uint8_t AttributeOf(const Colours& a) {
  unsigned attr = a.Reverse ? (a.Foreground & 7u) * 16u + a.Background + (a.Foreground & 8u)
                            : a.Background * 16u + a.Foreground;
  if (a.Bold) attr |= 8;
  if (a.Blink) attr |= 128;
  return static_cast<uint8_t>(attr);
}
inline void Show(const Colours& a) { LocalScreen().SetAttr(AttributeOf(a)); }

// SGR - Select Graphic Rendition: each number in turn, a missing one read
// as 0, up to the first byte that is neither digit nor semicolon.
void SGR(std::string_view s) {
  size_t pos = 2;
  for (;;) {
    Apply(attrs, ReadNumber(s, pos));
    if (pos >= s.size() || s[pos] != ';') break;
    ++pos;
  }
  // The console's attribute once, from all the numbers.
  Show(attrs);
}

// Blanks in the current attribute over columns from..to of the cursor's
// row (window columns).
void Blank(int from, int to) {
  plat::Screen& c = LocalScreen();
  c.ClearArea(from, c.WhereY(), to, c.WhereY());
}

// EL - Erase in Line: 0 to the end, 1 from the start through the cursor, 2
// the whole row. The cursor stays.
void EL(int n) {
  plat::Screen& c = LocalScreen();
  if (n == 0) c.ClrEol();
  else if (n == 1) Blank(1, c.WhereX());
  else if (n == 2) Blank(1, c.WindowWidth());
}

// ED - Erase in Display: 0 from the cursor to the end, 1 from the top
// through the cursor, 2 all of it (the cursor goes home, as on the PC).
void ED(int n) {
  plat::Screen& c = LocalScreen();
  if (n == 2) {
    c.ClrScr();
    return;
  }
  if (n != 0 && n != 1) return;
  int y = c.WhereY();
  if (n == 0) c.ClearArea(1, y + 1, c.WindowWidth(), c.WindowHeight());
  else c.ClearArea(1, 1, c.WindowWidth(), y - 1);
  EL(n);
}

// The rows of a region move up by one; the cursor stays.
void ScrollRegion() { LocalScreen().ScrollRows(region.Top, region.Bottom, 1); }

// IL / DL - Insert and Delete Line, n rows at the cursor's row; inside a
// region only the rows down to its bottom move, outside it nothing does.
// The rows below the cursor move in one step. A region that reaches below
// the window (the window shrank after the region was set) has no rows to
// move within it: the cursor's row alone is cleared.
int LinesBottom() {
  plat::Screen& c = LocalScreen();
  if (!region.Active()) return c.WindowHeight();
  int y = c.WhereY();
  if (y < region.Top || y > region.Bottom) return 0;
  return region.Bottom <= c.WindowHeight() ? region.Bottom : y;
}
void IL(int n) {
  plat::Screen& c = LocalScreen();
  if (int bottom = LinesBottom()) c.ScrollRows(c.WhereY(), bottom, -n);
}
void DL(int n) {
  plat::Screen& c = LocalScreen();
  if (int bottom = LinesBottom()) c.ScrollRows(c.WhereY(), bottom, n);
}

// DECSTBM - Set Top and Bottom Margins: the cursor goes home. A region
// that is the whole window is none; a bottom beyond the window is its last
// row; one that is not at least two rows is ignored.
void DECSTBM(uint16_t top, uint16_t bottom) {
  plat::Screen& c = LocalScreen();
  int t = AtLeastOne(top), b = bottom == 0 ? c.WindowHeight() : std::min<int>(bottom, c.WindowHeight());
  if (t >= b) return;
  region = t == 1 && b == c.WindowHeight() ? Region{} : Region{t, b};
  c.GotoXY(1, 1);
}

// A line feed with a region: at its bottom the region scrolls; on the
// window's last row below it nothing moves.
void RegionLineFeed() {
  plat::Screen& c = LocalScreen();
  int y = c.WhereY();
  if (y == region.Bottom) ScrollRegion();
  else if (y < c.WindowHeight()) c.GotoXY(c.WhereX(), y + 1);
}

// Text while a region is set, a byte at a time: the console's own wrap and
// scroll know only the window.
void RegionText(uint8_t ch) {
  plat::Screen& c = LocalScreen();
  if (ch == 10) return RegionLineFeed();
  if (ch == 7 || ch == 8 || ch == 13 || c.WhereX() < c.WindowWidth()) return c.Write(ch);
  c.Set(c.WindowLeft() + c.WhereX() - 1, c.WindowTop() + c.WhereY() - 1, plat::Cell{ch, c.Attr()});
  c.GotoXY(1, c.WhereY());
  RegionLineFeed();
}

void PlayTune(std::string_view tune) {
  if (Session.Quiet) return;
  plat::Present(true);  // the sysop sees the picture up to the tune
  MusicPlay(tune);
}

// Tab: blanks up to the next tab stop, the columns 9, 17, 25 ... (every
// eighth from column 1), as the caller's terminal has them. At the last
// stop of the row the blanks go on to the next row's first column.
void Tab() {
  plat::Screen& c = LocalScreen();
  for (int i = 0; i < 8; ++i) {
    if (region.Active()) RegionText(' ');
    else c.Write(' ');
    if (c.WhereX() % 8 == 1) return;
  }
}

// What a sequence other than SGR does, from its final byte and its first
// two numbers (0 when missing).
void Execute(char final, uint16_t first, uint16_t second) {
  plat::Screen& c = LocalScreen();
  switch (final) {
    case 'A': return CUU(c, AtLeastOne(first));
    case 'B': return CUD(c, AtLeastOne(first));
    case 'C': return CUF(c, AtLeastOne(first));
    case 'D': return CUB(c, AtLeastOne(first));
    case 'H':
    case 'f': return CUP(c, first, second);
    case 'J': return ED(first);
    case 'K': return EL(first);
    case 'L': return IL(AtLeastOne(first));
    case 'M': return DL(AtLeastOne(first));
    case 'r': return DECSTBM(first, second);
    case 's': return Save(c);
    case 'u': return Restore(c);
    default: return;
  }
}

// A picture uses a few dozen colour sequences over and over (US-BK2.ICE:
// 58 different ones in 23,264), so the colours a plain one led to are kept
// by its bytes and the colours before it: the next time the two meet, the
// colours are looked up instead of read from its numbers again. A slot
// holds the last pair that led there.
class ColourMemo {
 public:
  // Sequences of 4 to 16 bytes: two words that overlap cover each whole.
  static bool Fits(std::string_view s) { return s.size() >= 4 && s.size() <= 16; }

  // The colours after and the console's attribute for them.
  bool Find(std::string_view s, const Colours& before, Colours& after, uint8_t& attr) const {
    Key k = KeyOf(s, before);
    const Slot& slot = slots_[SlotOf(k)];
    if (!(slot.key == k)) return false;
    after = slot.after;
    attr = slot.attr;
    return true;
  }
  void Keep(std::string_view s, const Colours& before, const Colours& after, uint8_t attr) {
    Key k = KeyOf(s, before);
    slots_[SlotOf(k)] = Slot{k, after, attr};
  }

 private:
  static_assert(sizeof(Colours) < sizeof(uint64_t));
  struct Key {
    uint64_t head = 0, tail = 0;
    uint64_t rest = 0;  // the size, then the colours before; 0 in an empty slot
    bool operator==(const Key&) const = default;
  };
  struct Slot {
    Key key;
    Colours after;
    uint8_t attr;
  };
  static Key KeyOf(std::string_view s, const Colours& before) {
    Key k;
    const char* d = s.data();
    size_t n = s.size();
    if (n >= 8) {
      std::memcpy(&k.head, d, 8);
      std::memcpy(&k.tail, d + n - 8, 8);
    } else {
      uint32_t head, tail;
      std::memcpy(&head, d, 4);
      std::memcpy(&tail, d + n - 4, 4);
      k.head = head, k.tail = tail;
    }
    std::memcpy(&k.rest, &before, sizeof before);
    k.rest = k.rest << 8 | n;
    return k;
  }
  static size_t SlotOf(const Key& k) {
    uint64_t h = (k.head * 0x9E3779B97F4A7C15ull) ^ (k.tail * 0xC2B2AE3D27D4EB4Full) ^ k.rest;
    return static_cast<size_t>((h * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits));
  }
  // Room for far more pairs than a picture has, so that few of them
  // share a slot: on US-BK2.ICE one look-up in fifty fails (with 256
  // slots, one in twelve).
  static constexpr int kSlotBits = 10;
  std::array<Slot, size_t{1} << kSlotBits> slots_{};
};

ColourMemo colourMemo;

// The sequences pictures are made of hold nothing but digits and
// semicolons between the "[" and the final byte. Such a sequence is read
// in one pass, with the numbers AnsiDispatch reads and the same effect;
// false, and nothing done, when another byte is among them.

// SGR: the colours change in a copy, kept only when the sequence is plain.
inline bool PlainColours(std::string_view s) {
  Colours a = attrs;
  uint8_t attr;
  const bool memo = ColourMemo::Fits(s);
  if (!memo || !colourMemo.Find(s, attrs, a, attr)) {
    const char* p = s.data() + 2;
    const char* last = s.data() + s.size() - 1;
    unsigned n = 0;
    for (; p < last; ++p) {
      unsigned digit = static_cast<unsigned char>(*p) - '0';
      if (digit <= 9) {
        n = n * 10 + digit;
        if (n > 65535) n = 65535;
      } else if (*p == ';') {
        Apply(a, n);
        n = 0;
      } else {
        return false;
      }
    }
    Apply(a, n);
    attr = AttributeOf(a);
    if (memo) colourMemo.Keep(s, attrs, a, attr);
  }
  static_cast<Colours&>(attrs) = a;
  LocalScreen().SetAttr(attr);
  return true;
}

// Colours first (they have their own reading); then the numbers, and one
// step on the final byte, the moves that animations send for nearly every
// cell done in place and the rest through Execute.
inline bool Plain(std::string_view s) {
  const char* p = s.data() + 2;
  const char* last = s.data() + s.size() - 1;
  const char final = *last;
  if (final == 'm') return PlainColours(s);
  unsigned n[2] = {0, 0};
  for (unsigned i = 0; p < last; ++p) {
    unsigned digit = static_cast<unsigned char>(*p) - '0';
    if (digit <= 9) {
      if (i < 2) {
        n[i] = n[i] * 10 + digit;
        if (n[i] > 65535) n[i] = 65535;
      }
    } else if (*p == ';') {
      ++i;
    } else {
      return false;
    }
  }
  const auto first = static_cast<uint16_t>(n[0]), second = static_cast<uint16_t>(n[1]);
  plat::Screen& c = LocalScreen();
  switch (final) {
    case 's': Save(c); break;
    case 'u': Restore(c); break;
    case 'A': CUU(c, AtLeastOne(first)); break;
    case 'B': CUD(c, AtLeastOne(first)); break;
    case 'C': CUF(c, AtLeastOne(first)); break;
    case 'D': CUB(c, AtLeastOne(first)); break;
    case 'H':
    case 'f': CUP(c, first, second); break;
    default: Execute(final, first, second); break;
  }
  return true;
}

void NotPlain(std::string_view s);

class LocalConsole final : public AnsiEvents {
 public:
  // A second save of the same cursor changes nothing.
  static constexpr bool kRepeatedSaveIsOne = true;
  void Text(uint8_t ch) override {
    if (region.Active()) RegionText(ch);
    else LocalScreen().Write(ch);
  }
  void TextRun(std::string_view run) override {
    // A single cell between two sequences goes straight to the console,
    // and so does a line end on its own (animations draw a column at a
    // time, CR LF between its cells): a run would only hand them on one by
    // one. Small, so that the parser's loop takes it in.
    if (!region.Active() && run.size() <= 2) {
      plat::Screen& c = LocalScreen();
      if (run.size() == 1) return c.Write(static_cast<uint8_t>(run[0]));
      if (run[0] == '\r' && run[1] == '\n') {
        c.Write(uint8_t{13});
        c.Write(uint8_t{10});
        return;
      }
    }
    Run(run);
  }
  void Control(uint8_t ch) override {
    if (ch == 12) LocalScreen().ClrScr();
    else Tab();
  }
  void Sequence(std::string_view seq) override {
    if (!Plain(seq)) NotPlain(seq);
  }
  // What Plain does, with the one number the parser read.
  void ShortSequence(std::string_view seq, unsigned number) {
    const auto n = static_cast<uint16_t>(number);
    plat::Screen& c = LocalScreen();
    switch (seq.back()) {
      case 's': return Save(c);
      case 'u': return Restore(c);
      case 'A': return CUU(c, AtLeastOne(n));
      case 'B': return CUD(c, AtLeastOne(n));
      case 'C': return CUF(c, AtLeastOne(n));
      case 'D': return CUB(c, AtLeastOne(n));
      default: return Execute(seq.back(), n, 0);
    }
  }
  void Tune(std::string_view tune) override { PlayTune(tune); }
  // The colour on screen stays until the next SGR sequence.
  void Abandoned() override { attrs.Bold = attrs.Blink = false; }
  // What an animation is made of, drawn with the cursor in hand: text and
  // the whole plain sequences that move, save and colour, up to the first
  // byte that asks for more (see Draw below).
  const char* Draw(const char* p, const char* end);

 private:
  // Any other run of text.
  [[gnu::noinline]] void Run(std::string_view run);
};

void LocalConsole::Run(std::string_view run) {
  if (region.Active()) {
    // Characters left of the window's last column and no line feed among
    // them are the console's to draw as they are (a carriage return or
    // backspace only moves the cursor left): drawn in runs.
    plat::Screen& c = LocalScreen();
    for (size_t i = 0; i < run.size();) {
      size_t room = static_cast<size_t>(std::max(0, c.WindowWidth() - c.WhereX()));
      size_t n = 0;
      while (n < room && i + n < run.size() && run[i + n] != '\n') ++n;
      if (n > 0) {
        c.Write(run.substr(i, n));
        i += n;
      } else {
        RegionText(static_cast<uint8_t>(run[i++]));
      }
    }
    return;
  }
  LocalScreen().Write(run);
}

// Whether the first three of the four bytes at p are ESC "[" "s", looked
// at as one word: most saves of an animation come one at a time.
bool IsSave(const char* p) {
  uint32_t word, save, mask;
  std::memcpy(&word, p, 4);
  std::memcpy(&save, "\x1b[s", 4);
  std::memcpy(&mask, "\xff\xff\xff", 4);
  return (word & mask) == save;
}

// Without a scroll region: text but the bell, tab and form feed, and
// each whole sequence of at most kLongest bytes whose parameters are digits
// and semicolons and whose final byte moves the cursor, saves or restores
// it, or sets colours; the sequence does what Plain does with it. The rest
// (a sequence that is cut off, or any other) is the parser's: Draw stops
// there, the parser takes one step, and hands what follows back. So are
// the last kLongest bytes at hand, where a sequence may be cut off: the
// parser collects it.
const char* LocalConsole::Draw(const char* p, const char* end) {
  constexpr std::ptrdiff_t kLongest = 32;
  if (region.Active() || end - p <= kLongest) return p;
  // Every sequence that starts before `last` ends before the end, or is
  // longer than kLongest: its bytes are looked at up to p + kLongest.
  const char* const last = end - kLongest;
  plat::Screen::Pen pen(LocalScreen());
  while (p < last) {
    const auto ch = static_cast<uint8_t>(*p);
    if (ch >= 32) {
      p = pen.Draw(p, end);
      continue;
    }
    if (ch != 27) {
      if (ch == 7 || ch == 9 || ch == 12) break;
      pen.Write(ch);
      ++p;
      continue;
    }
    if (p[1] != '[') break;
    // Most moves and saves have no number: they go on at once to their
    // final byte. Up to three digits are read without a loop, whose end
    // (at a different count for every sequence) would be mispredicted.
    const unsigned d0 = static_cast<uint8_t>(p[2]) - '0';
    const char* q = p + 2;
    unsigned n[2] = {0, 0};
    if (d0 <= 9) {
      const unsigned d1 = static_cast<uint8_t>(p[3]) - '0', d2 = static_cast<uint8_t>(p[4]) - '0';
      const bool two = d1 <= 9, three = two & (d2 <= 9);
      q += 1 + two + three;
      const unsigned v = two ? d0 * 10 + d1 : d0;
      n[0] = three ? v * 10 + d2 : v;
    }
    // A digit, colon or semicolon still: more numbers, or a longer one (a
    // colon stops them, and the sequence is the parser's).
    if (static_cast<uint8_t>(*q - '0') <= ';' - '0') {
      const char* bound = p + kLongest;
      n[0] = 0;
      unsigned i = 0;
      for (q = p + 2; q < bound; ++q) {
        const unsigned digit = static_cast<uint8_t>(*q) - '0';
        if (digit <= 9) {
          if (i < 2) n[i] = std::min(n[i] * 10 + digit, 65535u);
        } else if (*q == ';') {
          ++i;
        } else {
          break;
        }
      }
      if (q == bound) break;
    }
    const auto first = static_cast<uint16_t>(n[0]), second = static_cast<uint16_t>(n[1]);
    switch (*q) {
      case 's':
        // Saving the same cursor again changes nothing.
        Save(pen);
        p = q + 1;
        if (end - p >= 4 && IsSave(p)) p = ansi_scan::SavesEnd(p + 3, end);
        continue;
      case 'u': Restore(pen); break;
      case 'A': CUU(pen, AtLeastOne(first), Region{}); break;
      case 'B': CUD(pen, AtLeastOne(first), Region{}); break;
      case 'C': CUF(pen, AtLeastOne(first)); break;
      case 'D': CUB(pen, AtLeastOne(first)); break;
      case 'H':
      case 'f': CUP(pen, first, second); break;
      case 'm': PlainColours(std::string_view(p, static_cast<size_t>(q + 1 - p))); break;
      default: pen.Lift(); return p;
    }
    p = q + 1;
  }
  pen.Lift();
  return p;
}

AnsiParser parser;
LocalConsole console;

// Where the parser stands after everything handed to the drawing thread:
// the picture loop asks between runs, and must not wait for the drawing.
AnsiParser beside;

bool StartsTune(char c) { return AnsiParser::IsTuneIntroducer(static_cast<uint8_t>(c)); }

// Whether ESC "[" and a tune's introducer stand anywhere in p: any such
// three start a tune, whatever came before them. Looked for in blocks
// without an early way out, which the compiler compares many bytes at a
// time (every byte of a long picture passes here).
bool HoldsTuneStart(const unsigned char* p, size_t n) {
  constexpr size_t kBlock = 64;
  // Bytes, not wider numbers, so the comparisons stay sixteen or more at
  // a time.
  auto At = [p](size_t i) -> uint8_t {
    uint8_t c = p[i + 2];
    return static_cast<uint8_t>((p[i] == 27) & (p[i + 1] == '[') & ((c == 'M') | (c == 'N') | (c == '|')));
  };
  auto Block = [&At](size_t from) {
    uint8_t hit = 0;
    for (size_t j = 0; j < kBlock; ++j) hit |= At(from + j);
    return hit != 0;
  };
  if (n < kBlock + 2) {
    for (size_t i = 0; i + 2 < n; ++i)
      if (At(i) != 0) return true;
    return false;
  }
  size_t i = 0;
  for (; i + kBlock + 2 <= n; i += kBlock)
    if (Block(i)) return true;
  // The rest as one more block that overlaps what was looked at.
  return i + 2 < n && Block(n - kBlock - 2);
}

// Bytes the drawing thread may take: no bell (it sounds, or QUIET takes it
// out) and no tune starting or going on in them (a tune plays here and
// holds the line while it plays, as it always has). `before` is where the
// parser stands ahead of them.
bool DrawableBeside(std::string_view b, const AnsiParser& before) {
  if (std::memchr(b.data(), 7, b.size()) != nullptr) return false;
  switch (before.CurrentState()) {
    case AnsiParser::State::kTune: return false;
    case AnsiParser::State::kEscape:
      if (b.size() >= 2 && b[0] == '[' && StartsTune(b[1])) return false;
      break;
    case AnsiParser::State::kCsi:
      if (before.CollectedLength() == 2 && StartsTune(b[0])) return false;
      break;
    case AnsiParser::State::kText: break;
  }
  return !HoldsTuneStart(reinterpret_cast<const unsigned char*>(b.data()), b.size());
}

// The state after b: an ESC starts afresh from any state but a tune, so
// only the bytes from the last ESC on decide it.
void FollowBeside(std::string_view b) {
  NoAnsiEvents none;
  const void* esc = memrchr(b.data(), 27, b.size());
  if (esc != nullptr) {
    beside.Reset();
    beside.FeedRuns(b.substr(static_cast<size_t>(static_cast<const char*>(esc) - b.data())), none);
  } else if (beside.InSequence()) {
    beside.FeedRuns(b, none);
  }
}

void DrawInPlace(std::string_view bytes) { parser.FeedRuns(bytes, console); }

// The local console, watched for the first moment its cursor stands on a
// given row or below: the parser stops there. Text is drawn in runs while
// it cannot reach that row: a row goes down only at a line feed or where
// the text wraps at the window's edge.
class RowWatch final : public AnsiEvents {
 public:
  static constexpr bool kRepeatedSaveIsOne = true;
  explicit RowWatch(int row) : row_(row) { Check(); }

  bool Stopped() const { return reached_; }
  size_t TextRunUntil(std::string_view run) {
    plat::Screen& c = LocalScreen();
    size_t feeds = static_cast<size_t>(std::count(run.begin(), run.end(), '\n'));
    size_t wraps = (static_cast<size_t>(c.WhereX()) - 1 + run.size()) / static_cast<size_t>(c.WindowWidth());
    if (static_cast<size_t>(c.WhereY()) + feeds + wraps < static_cast<size_t>(row_)) {
      console.TextRun(run);
      return run.size();
    }
    for (size_t i = 0; i < run.size();) {
      c.Write(static_cast<uint8_t>(run[i++]));
      if (c.WhereY() >= row_) {
        reached_ = true;
        return i;
      }
    }
    return run.size();
  }
  void Text(uint8_t ch) override {
    console.Text(ch);
    Check();
  }
  void Control(uint8_t ch) override {
    console.Control(ch);
    Check();
  }
  void Sequence(std::string_view seq) override {
    console.Sequence(seq);
    Check();
  }
  void Tune(std::string_view tune) override {
    console.Tune(tune);
    Check();
  }
  void Abandoned() override { console.Abandoned(); }

 private:
  void Check() { reached_ = LocalScreen().WhereY() >= row_; }
  int row_;
  bool reached_ = false;
};

}  // namespace

size_t AnsiLocalWriteUntilRow(std::string_view bytes, int row) {
  LocalCopyCatchUp();
  RowWatch watch(row);
  return parser.FeedRuns(bytes, watch);
}

size_t AnsiLocalSilentPrefix(std::string_view bytes) {
  if (bytes.empty()) return 0;
  LocalCopyCatchUp();
  switch (parser.CurrentState()) {
    case AnsiParser::State::kTune: return 0;
    case AnsiParser::State::kEscape:
      if (bytes.size() >= 2 && bytes[0] == '[' && StartsTune(bytes[1])) return 0;
      break;
    case AnsiParser::State::kCsi:
      if (parser.CollectedLength() == 2 && StartsTune(bytes[0])) return 0;
      break;
    case AnsiParser::State::kText: break;
  }
  size_t n = bytes.size();
  if (const void* bell = std::memchr(bytes.data(), 7, n))
    n = static_cast<size_t>(static_cast<const char*>(bell) - bytes.data());
  // A tune starts at the letter after ESC "["; what comes before it is silent.
  const char* end = bytes.data() + n;
  for (const char* p = bytes.data(); end - p > 2; ++p) {
    p = static_cast<const char*>(std::memchr(p, 27, static_cast<size_t>(end - p)));
    if (p == nullptr || end - p <= 2) break;
    if (p[1] == '[' && StartsTune(p[2])) return static_cast<size_t>(p + 2 - bytes.data());
  }
  return n;
}

void AnsiLocalChar(uint8_t ch) {
  LocalCopyCatchUp();
  parser.Feed(ch, console);
}

void AnsiLocalWrite(std::string_view bytes) {
  LocalCopyCatchUp();
  parser.FeedRuns(bytes, console);
}

namespace {

// The door's thread: whether a scroll region stood when the drawing beside
// the line began, and whether a byte handed over since may end a sequence
// that sets one ("r" after ESC "[" and parameters, or where that cannot be
// told within the piece).
bool regionBefore = false;
bool regionMayChange = false;

bool MaySetRegion(std::string_view b) {
  for (size_t i = 0; i < b.size(); ++i) {
    const void* r = std::memchr(b.data() + i, 'r', b.size() - i);
    if (r == nullptr) return false;
    i = static_cast<size_t>(static_cast<const char*>(r) - b.data());
    size_t j = i;
    while (j > 0 && (static_cast<uint8_t>(b[j - 1]) & 0xE0) == 0x20 && b[j - 1] <= '?') --j;
    if (j < 2 || (b[j - 1] == '[' && b[j - 2] == 27)) return true;
  }
  return false;
}

}  // namespace

void AnsiLocalWriteBeside(std::string_view bytes) {
  // A short piece is not worth a hand-over, unless the thread is busy
  // anyway (drawing it here would wait for the thread first).
  constexpr size_t kWorthHanding = 512;
  bool behind = LocalCopyBehind();
  if (!behind) {
    beside = parser;
    regionBefore = region.Active();
    regionMayChange = false;
  }
  if ((!behind && bytes.size() < kWorthHanding) || !LocalCopyThreadUseful() || !DrawableBeside(bytes, beside)) {
    AnsiLocalWrite(bytes);
    return;
  }
  FollowBeside(bytes);
  if (!regionMayChange) regionMayChange = MaySetRegion(bytes);
  LocalCopyHand(bytes, &DrawInPlace);
}

bool AnsiScrollRegionKnown() { return !LocalCopyBehind() || !regionMayChange; }

bool AnsiScrollRegionSet() {
  // Nothing drawn beside since it was known can have set or ended one.
  if (LocalCopyBehind() && !regionMayChange) return regionBefore;
  LocalCopyCatchUp();
  return region.Active();
}

bool AnsiInSequence() { return LocalCopyBehind() ? beside.InSequence() : parser.InSequence(); }

void AnsiEndSequence() {
  LocalCopyCatchUp();
  if (!parser.InSequence()) return;
  parser.Feed(27, console);  // ESC
  parser.Reset();
}

void AnsiDispatch(std::string_view s) {
  LocalCopyCatchUp();
  if (s.size() >= 3 && !Plain(s)) NotPlain(s);
}

namespace {

// A sequence with other bytes than digits and semicolons among its
// parameters. Private sequences ("?", "<", "=", ">" first) and those with
// intermediate bytes belong to other terminals: dropped.
void NotPlain(std::string_view s) {
  uint8_t lead = static_cast<uint8_t>(s[2]);
  if (lead >= '<' && lead <= '?') return;
  for (size_t i = 2; i + 1 < s.size(); ++i)
    if (s[i] >= 0x20 && s[i] <= 0x2F) return;
  if (s.back() == 'm') return SGR(s);
  // The numbers end at the first byte that is neither digit nor semicolon.
  size_t pos = 2;
  uint16_t first = ReadNumber(s, pos);
  if (pos < s.size() && s[pos] == ';') ++pos;
  uint16_t second = ReadNumber(s, pos);
  Execute(s.back(), first, second);
}

}  // namespace

void AnsiSetAttribute(uint16_t n) {
  LocalCopyCatchUp();
  Apply(attrs, n);
  Show(attrs);
}

void AnsiFollowSgr(std::string_view seq) {
  // In its turn after a picture still drawn beside the line: the door need
  // not wait for the drawing to change the colours it follows.
  LocalCopyChange([s = std::string(seq)] {
    size_t pos = 2;
    for (;;) {
      Apply(attrs, ReadNumber(s, pos));
      if (pos >= s.size() || s[pos] != ';') break;
      ++pos;
    }
  });
}

void AnsiReset() {
  LocalCopyCatchUp();
  parser.Reset();
  CallerTunesReset();
  attrs = Attributes{};
  region = Region{};
  MusicReset();
}
