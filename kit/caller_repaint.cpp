#include "kit/caller_repaint.h"

#include <array>
#include <string>

#include "kit/caller_stream.h"
#include "kit/fossil.h"
#include "kit/session.h"
#include "kit/text_util.h"
#include "platform/devices.h"
#include "platform/screen.h"

namespace {

// The ANSI colour number of each PC colour (the PC counts blue first).
constexpr std::array<int, 8> kAnsiColour = {0, 4, 2, 6, 1, 5, 3, 7};

// The whole attribute as one SGR sequence, from a reset.
std::string Sgr(uint8_t attr) {
  std::string s = "\x1b[0";
  if (attr & 0x08) s += ";1";
  if (attr & 0x80) s += ";5";
  s += ";" + IntToText(30 + kAnsiColour[attr & 7]);
  s += ";" + IntToText(40 + kAnsiColour[(attr >> 4) & 7]) + "m";
  return s;
}

// A cell nothing needs to be drawn for on a cleared screen: a blank on
// black.
bool Empty(const plat::Cell& c) { return (c.ch == ' ' || c.ch == 0) && (c.attr & 0x70) == 0; }

}  // namespace

void DoorRepaintCaller(int rows) {
  if (Session.LocalMode || Session.Graphics < 3 || !DoorCarrierOk()) return;
  const plat::Screen& local = *plat::Dev().screen;
  std::string out = "\x1b[0m\x1b[2J";
  int current = -1;
  for (int y = 1; y <= rows; ++y) {
    int last = plat::Screen::kColumns;
    while (last > 0 && Empty(local.At(last, y))) --last;
    // The last cell of the last row is left out: a DOS-like terminal would
    // wrap there and scroll the whole page up.
    if (y == rows && last == plat::Screen::kColumns) --last;
    if (last == 0) continue;
    out += "\x1b[" + IntToText(y) + ";1H";
    for (int x = 1; x <= last; ++x) {
      const plat::Cell& c = local.At(x, y);
      if (c.attr != current) {
        out += Sgr(c.attr);
        current = c.attr;
      }
      out += static_cast<char>(c.ch == 0 ? ' ' : c.ch);
    }
  }
  out += Sgr(local.Attr());
  out += "\x1b[" + IntToText(local.WhereY()) + ";" + IntToText(local.WhereX()) + "H";
  // In one piece, past the bound of one text: a page of colours is longer.
  // The caller's stream takes it like all else (a VT-style terminal gets
  // its form of it).
  CallerSend(out, false);
  FossilFlush();
}
