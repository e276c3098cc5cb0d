/*
 * Carries out the screen operations that clear, scroll, save and recolour a grid of cells held row
 * after row, so that absolute position (x, y) lies at (y - 1) * kColumns + (x - 1). Window edges
 * and cursor are kept in absolute coordinates, and window-relative arguments are converted on the
 * way in. Operations call Sync before they use the model, so a drawing on another thread is
 * finished first, and changes to the picture end in Touch, which moves the version displays
 * compare.
 */
#include "platform/screen.h"

#include <algorithm>
#include <cstring>

#include "platform/files/cp437.h"

namespace plat {

Screen::Screen(int lines) : lines_(lines), cells_(kColumns * lines), wy2_(lines) {}

void Screen::SetLines(int lines) {
  Sync();
  lines_ = lines;
  cells_.assign(kColumns * lines, Cell{' ', attr_});
  wx1_ = 1, wy1_ = 1, wx2_ = kColumns, wy2_ = lines;
  cx_ = 1, cy_ = 1;
  Touch();
}

void Screen::SetWindow(int x1, int y1, int x2, int y2) {
  Sync();
  if (x1 < 1 || y1 < 1 || x2 > kColumns || y2 > lines_ || x1 > x2 || y1 > y2) return;
  wx1_ = x1, wy1_ = y1, wx2_ = x2, wy2_ = y2;
  cx_ = x1, cy_ = y1;
  Touch();
}

// Either 16 or 128 in color asks for blink, hence the mask 0x90. With attribute 0x1E, color 28
// keeps background 0x10, takes foreground 0x0C and adds 0x80, giving 0x9C. Cells already drawn
// keep their colours, so no Touch is needed.
void Screen::TextColor(int color) {
  Sync();
  uint8_t blink = (color & 0x90) ? 0x80 : 0;
  attr_ = static_cast<uint8_t>((attr_ & 0x70) | (color & 0x0F) | blink);
}

void Screen::TextBackground(int color) {
  Sync();
  attr_ = static_cast<uint8_t>((attr_ & 0x8F) | ((color & 0x07) << 4));
}

void Screen::ClrScr() {
  Sync();
  // A full-width window has no gap between its rows, so one fill covers them all; a narrower one
  // must skip the cells beside it.
  if (wx1_ == 1 && wx2_ == kColumns)
    std::fill_n(&cells_[(wy1_ - 1) * kColumns], (wy2_ - wy1_ + 1) * kColumns, Cell{' ', attr_});
  else
    for (int y = wy1_; y <= wy2_; ++y)
      std::fill_n(&cells_[(y - 1) * kColumns + (wx1_ - 1)], wx2_ - wx1_ + 1, Cell{' ', attr_});
  cx_ = wx1_, cy_ = wy1_;
  Touch();
}

void Screen::ClrEol() {
  Sync();
  for (int x = cx_; x <= wx2_; ++x) cells_[(cy_ - 1) * kColumns + (x - 1)] = Cell{' ', attr_};
  Touch();
}

void Screen::InsLine() {
  Sync();
  // Runs from the bottom up so that each row is copied before it is overwritten.
  for (int y = wy2_; y > cy_; --y)
    for (int x = wx1_; x <= wx2_; ++x)
      cells_[(y - 1) * kColumns + (x - 1)] = cells_[(y - 2) * kColumns + (x - 1)];
  for (int x = wx1_; x <= wx2_; ++x) cells_[(cy_ - 1) * kColumns + (x - 1)] = Cell{' ', attr_};
  Touch();
}

void Screen::DelLine() {
  Sync();
  for (int y = cy_; y < wy2_; ++y)
    for (int x = wx1_; x <= wx2_; ++x)
      cells_[(y - 1) * kColumns + (x - 1)] = cells_[y * kColumns + (x - 1)];
  for (int x = wx1_; x <= wx2_; ++x) cells_[(wy2_ - 1) * kColumns + (x - 1)] = Cell{' ', attr_};
  Touch();
}

void Screen::ScrollRows(int top, int bottom, int n) {
  Sync();
  const int height = wy2_ - wy1_ + 1, width = wx2_ - wx1_ + 1;
  if (top < 1 || bottom > height || top > bottom || n == 0) return;
  const int rows = bottom - top + 1;
  // For rows 6..12 and n = 99, shift is cut to 7: nothing is kept and all seven rows go blank.
  // Uncut, rows - shift would be negative.
  const int shift = std::min(n < 0 ? -n : n, rows);
  Cell* first = &cells_[(wy1_ + top - 2) * kColumns + (wx1_ - 1)];
  auto Row = [first](int i) { return first + i * kColumns; };
  const Cell blank{' ', attr_};
  if (width == kColumns) {
    // Whole rows lie one after another: one move.
    const size_t kept = static_cast<size_t>(rows - shift) * kColumns;
    if (n > 0) {
      std::memmove(Row(0), Row(shift), kept * sizeof(Cell));
      std::fill_n(Row(rows - shift), static_cast<size_t>(shift) * kColumns, blank);
    } else {
      std::memmove(Row(shift), Row(0), kept * sizeof(Cell));
      std::fill_n(Row(0), static_cast<size_t>(shift) * kColumns, blank);
    }
  } else if (n > 0) {
    for (int i = 0; i + shift < rows; ++i) std::copy_n(Row(i + shift), width, Row(i));
    for (int i = rows - shift; i < rows; ++i) std::fill_n(Row(i), width, blank);
  } else {
    // Moving down starts at the last row, as a copy from the top would overwrite rows still to be
    // read.
    for (int i = rows - 1; i >= shift; --i) std::copy_n(Row(i - shift), width, Row(i));
    for (int i = 0; i < shift; ++i) std::fill_n(Row(i), width, blank);
  }
  Touch();
}

void Screen::ClearArea(int left, int top, int right, int bottom) {
  Sync();
  const int height = wy2_ - wy1_ + 1, width = wx2_ - wx1_ + 1;
  if (left < 1 || top < 1 || right > width || bottom > height || left > right || top > bottom) return;
  for (int y = top; y <= bottom; ++y)
    std::fill_n(&cells_[(wy1_ + y - 2) * kColumns + (wx1_ + left - 2)], right - left + 1, Cell{' ', attr_});
  Touch();
}

// Neither syncs nor touches: Put and the Pen call it in mid-draw and count the change themselves.
void Screen::ScrollUp() {
  const int width = wx2_ - wx1_ + 1;
  for (int y = wy1_; y < wy2_; ++y)
    std::copy_n(&cells_[y * kColumns + (wx1_ - 1)], width, &cells_[(y - 1) * kColumns + (wx1_ - 1)]);
  std::fill_n(&cells_[(wy2_ - 1) * kColumns + (wx1_ - 1)], width, Cell{' ', attr_});
}

void Screen::Bell() {
  if (onBell) onBell();
}

// Absolute and unchecked: x must be 1..kColumns and y 1..lines_, whatever the window.
void Screen::Set(int x, int y, Cell c) {
  Sync();
  cells_[(y - 1) * kColumns + (x - 1)] = c;
  Touch();
}

void Screen::SetBrightBackgrounds(bool on) {
  Sync();
  brightBackgrounds_ = on;
  Touch();
}

void Screen::SetCursorVisible(bool v) {
  Sync();
  cursorVisible_ = v;
  Touch();
}

void Screen::Save25() {
  Sync();
  int rows = lines_ < 25 ? lines_ : 25;
  saved_.fill(Cell{});
  for (int i = 0; i < rows * kColumns; ++i) saved_[i] = cells_[i];
  savedX_ = WhereX(), savedY_ = WhereY();
}

void Screen::Restore25() {
  Sync();
  int rows = lines_ < 25 ? lines_ : 25;
  for (int i = 0; i < rows * kColumns; ++i) cells_[i] = saved_[i];
  Touch();
  // Goes by the window of now: a saved position outside it leaves the cursor where it is.
  GotoXY(savedX_, savedY_);
}

std::string Screen::RowText(int y) const {
  Sync();
  std::string s;
  for (int x = 1; x <= kColumns; ++x) s += static_cast<char>(At(x, y).ch);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string Screen::RowUtf8(int y) const {
  std::string s;
  for (unsigned char c : RowText(y)) AppendUtf8(s, Cp437ToUnicode(c));
  return s;
}

}  // namespace plat
