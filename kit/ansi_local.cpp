#include "kit/ansi_local.h"

#include <algorithm>
#include <array>

#include "kit/ansi_parser.h"
#include "kit/caller_tunes.h"
#include "kit/music.h"
#include "kit/session.h"
#include "platform/devices.h"

namespace {

// ANSI colour order (black, red, green, yellow, blue, magenta, cyan, white)
// onto the PC's.
constexpr std::array<uint8_t, 8> AnsiPcColors = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr int kMaxRow = 25;
constexpr int kMaxColumn = 80;

struct Attributes {
  uint8_t Foreground = 15;
  uint8_t Background = 0;
  bool Bold = false;
  bool Blink = false;
  bool Reverse = false;
  int SavedColumn = 0, SavedRow = 0;
};

Attributes attrs;

plat::Screen& Con() { return *plat::Dev().screen; }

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

// CUU - Cursor Up
void CUU(int n) {
  plat::Screen& c = Con();
  if (c.WhereY() > 1) c.GotoXY(c.WhereX(), std::max(1, c.WhereY() - n));
}
// CUD - Cursor Down
void CUD(int n) {
  plat::Screen& c = Con();
  if (c.WhereY() < kMaxRow) c.GotoXY(c.WhereX(), std::min(kMaxRow, c.WhereY() + n));
}
// CUF - Cursor Forward
void CUF(int n) {
  plat::Screen& c = Con();
  if (c.WhereX() < kMaxColumn) c.GotoXY(std::min(kMaxColumn, c.WhereX() + n), c.WhereY());
}
// CUB - Cursor Back
void CUB(int n) {
  plat::Screen& c = Con();
  if (c.WhereX() > 1) c.GotoXY(std::max(1, c.WhereX() - n), c.WhereY());
}
// CUP - Cursor Position (also HVP, "f")
void CUP(std::string_view s) {
  size_t pos = 2;
  int row = std::min(kMaxRow, AtLeastOne(ReadNumber(s, pos)));
  if (pos < s.size() && s[pos] == ';') ++pos;
  int column = std::min(kMaxColumn, AtLeastOne(ReadNumber(s, pos)));
  Con().GotoXY(column, row);
}
// SGR - Select Graphic Rendition: each number in turn, a missing one read
// as 0.
void ApplyAttribute(uint16_t n);
void ShowAttributes();

void SGR(std::string_view s) {
  size_t pos = 2;
  for (;;) {
    ApplyAttribute(ReadNumber(s, pos));
    if (pos >= s.size() || s[pos] != ';') break;
    ++pos;
  }
  // The console's attribute once, from all the numbers.
  ShowAttributes();
}

// Blanks in the current attribute over columns from..to of the cursor's
// row (window columns).
void Blank(int from, int to) {
  plat::Screen& c = Con();
  int y = c.WindowTop() + c.WhereY() - 1;
  for (int x = from; x <= to; ++x) c.Set(c.WindowLeft() + x - 1, y, plat::Cell{' ', c.Attr()});
}

// EL - Erase in Line: 0 to the end, 1 from the start through the cursor, 2
// the whole row. The cursor stays.
void EL(int n) {
  plat::Screen& c = Con();
  if (n == 0) c.ClrEol();
  else if (n == 1) Blank(1, c.WhereX());
  else if (n == 2) Blank(1, c.WindowWidth());
}

// ED - Erase in Display: 0 from the cursor to the end, 1 from the top
// through the cursor, 2 all of it (the cursor goes home, as on the PC).
void ED(int n) {
  plat::Screen& c = Con();
  if (n == 2) {
    c.ClrScr();
    return;
  }
  if (n != 0 && n != 1) return;
  int x = c.WhereX(), y = c.WhereY();
  int first = n == 0 ? y + 1 : 1, last = n == 0 ? c.WindowHeight() : y - 1;
  for (int row = first; row <= last; ++row) {
    c.GotoXY(1, row);
    Blank(1, c.WindowWidth());
  }
  c.GotoXY(x, y);
  EL(n);
}

// IL / DL - Insert and Delete Line, n rows at the cursor's row.
void IL(int n) {
  plat::Screen& c = Con();
  for (int i = 0; i < std::min(n, c.WindowHeight()); ++i) c.InsLine();
}
void DL(int n) {
  plat::Screen& c = Con();
  for (int i = 0; i < std::min(n, c.WindowHeight()); ++i) c.DelLine();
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
  plat::Screen& c = Con();
  for (int i = 0; i < 8; ++i) {
    c.Write(' ');
    if (c.WhereX() % 8 == 1) return;
  }
}

// ESC [ s and ESC [ u with no parameters: animations save and restore the
// cursor around nearly every cell they draw, so these come before the rest
// (small enough to be taken where the sequence is found). True when done.
inline bool SaveOrRestore(std::string_view s) {
  if (s.size() != 3) return false;
  if (s[2] == 's') {
    attrs.SavedColumn = Con().WhereX();
    attrs.SavedRow = Con().WhereY();
    return true;
  }
  if (s[2] == 'u') {
    Con().GotoXY(attrs.SavedColumn, attrs.SavedRow);
    return true;
  }
  return false;
}

// ESC [ numbers m with nothing but digits and semicolons: the colours in
// one pass, the same numbers in the same order as SGR reads them. False
// (nothing done) for any other sequence.
inline bool PlainColours(std::string_view s) {
  if (s.size() < 3 || s.back() != 'm') return false;
  for (size_t i = 2; i + 1 < s.size(); ++i)
    if (s[i] != ';' && static_cast<unsigned>(s[i] - '0') > 9) return false;
  unsigned n = 0;
  for (size_t i = 2; i + 1 < s.size(); ++i) {
    if (s[i] == ';') {
      ApplyAttribute(static_cast<uint16_t>(n));
      n = 0;
    } else {
      n = n * 10 + static_cast<unsigned>(s[i] - '0');
      if (n > 65535) n = 65535;
    }
  }
  ApplyAttribute(static_cast<uint16_t>(n));
  ShowAttributes();
  return true;
}

class LocalConsole final : public AnsiEvents {
 public:
  // A second save of the same cursor changes nothing.
  static constexpr bool kRepeatedSaveIsOne = true;
  void Text(uint8_t ch) override { Con().Write(ch); }
  void TextRun(std::string_view run) override { Con().Write(run); }
  void Control(uint8_t ch) override {
    if (ch == 12) Con().ClrScr();
    else Tab();
  }
  void Sequence(std::string_view seq) override {
    if (SaveOrRestore(seq) || PlainColours(seq)) return;
    AnsiDispatch(seq);
  }
  void Tune(std::string_view tune) override { PlayTune(tune); }
  // The colour on screen stays until the next SGR sequence.
  void Abandoned() override { attrs.Bold = attrs.Blink = false; }
};

AnsiParser parser;
LocalConsole console;

}  // namespace

void AnsiLocalChar(uint8_t ch) { parser.Feed(ch, console); }

void AnsiLocalWrite(std::string_view bytes) { parser.FeedRuns(bytes, console); }

bool AnsiInSequence() { return parser.InSequence(); }

void AnsiDispatch(std::string_view s) {
  if (s.size() < 3 || SaveOrRestore(s)) return;
  // Private sequences ("?", "<", "=", ">" first) and those with
  // intermediate bytes belong to other terminals: dropped.
  uint8_t lead = static_cast<uint8_t>(s[2]);
  if (lead >= '<' && lead <= '?') return;
  for (size_t i = 2; i + 1 < s.size(); ++i)
    if (s[i] >= 0x20 && s[i] <= 0x2F) return;
  size_t first = 2;
  // Pictures are mostly positions and colours: those two first, before
  // the table of the rest.
  uint8_t final = static_cast<uint8_t>(s.back());
  if (final == 'H' || final == 'f') return CUP(s);
  if (final == 'm') return SGR(s);
  switch (final) {
    case 'A': return CUU(AtLeastOne(ReadNumber(s, first)));
    case 'B': return CUD(AtLeastOne(ReadNumber(s, first)));
    case 'C': return CUF(AtLeastOne(ReadNumber(s, first)));
    case 'D': return CUB(AtLeastOne(ReadNumber(s, first)));
    case 'H':
    case 'f': return CUP(s);
    case 'm': return SGR(s);
    case 'J': return ED(ReadNumber(s, first));
    case 'K': return EL(ReadNumber(s, first));
    case 'L': return IL(AtLeastOne(ReadNumber(s, first)));
    case 'M': return DL(AtLeastOne(ReadNumber(s, first)));
    case 's':  // SCP - Save Cursor Position
      attrs.SavedColumn = Con().WhereX();
      attrs.SavedRow = Con().WhereY();
      return;
    case 'u':  // RCP - Restore Cursor Position
      Con().GotoXY(attrs.SavedColumn, attrs.SavedRow);
      return;
    default: return;
  }
}

namespace {

void ApplyAttribute(uint16_t n) {
  if (n == 0) {
    attrs.Foreground = 7;
    attrs.Background = 0;
    attrs.Bold = attrs.Blink = attrs.Reverse = false;
  } else if (n == 1) {
    attrs.Bold = true;
  } else if (n == 5) {
    attrs.Blink = true;
  } else if (n == 7) {
    attrs.Reverse = true;
  } else if (n == 27) {
    attrs.Reverse = false;
  } else if (n >= 30 && n <= 37) {
    attrs.Foreground = AnsiPcColors[n - 30];
  } else if (n >= 40 && n <= 47) {
    attrs.Background = AnsiPcColors[n - 40];
  }
}

// Bold sets the bright bit rather than adding 8, so the start colour 15
// stays bright white instead of carrying into the background.
// Reverse video swaps the two colours; bold still brightens the letters.
void ShowAttributes() {
  unsigned a = attrs.Reverse
                   ? (attrs.Foreground & 7u) * 16u + attrs.Background + (attrs.Foreground & 8u)
                   : attrs.Background * 16u + attrs.Foreground;
  if (attrs.Bold) a |= 8;
  if (attrs.Blink) a |= 128;
  Con().SetAttr(static_cast<uint8_t>(a));
}

}  // namespace

void AnsiSetAttribute(uint16_t n) {
  ApplyAttribute(n);
  ShowAttributes();
}

void AnsiReset() {
  parser.Reset();
  CallerTunesReset();
  attrs = Attributes{};
  MusicReset();
}
