// The local console as the PC had it: a grid of character cells with a text
// window, a cursor relative to that window and a current attribute. This
// model is the truth; displays only render it.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// True on the thread that draws the local copy of a picture beside the
// caller's line: its accesses to the model are the drawing itself.
inline thread_local bool drawingBeside = false;

//  The attribute byte:
//  +---+---+---+---+---+---+---+---+
//  | 7 | 6   5   4 | 3 | 2   1   0 |
//  +---+---+---+---+---+---+---+---+
//  blink background  bright foreground
//
// With bright backgrounds on (the video BIOS's intensity/blink toggle), bit
// 7 makes the background bright instead of the character blink: 16
// backgrounds and no blinking, as iCE-colour art is drawn.
struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

class Screen {
 public:
  static constexpr int kColumns = 80;

  explicit Screen(int lines = 25);

  int Lines() const { return Sync(), lines_; }
  // Switches to 25 or 43 lines: window becomes the whole screen, cleared.
  void SetLines(int lines);

  // Text window in absolute 1-based coordinates (inclusive), as CRT's
  // Window: an invalid window is ignored. The cursor goes to its top left.
  void SetWindow(int x1, int y1, int x2, int y2);
  int WindowLeft() const { return Sync(), wx1_; }
  int WindowTop() const { return Sync(), wy1_; }
  int WindowRight() const { return Sync(), wx2_; }
  int WindowBottom() const { return Sync(), wy2_; }
  int WindowWidth() const { return Sync(), wx2_ - wx1_ + 1; }
  int WindowHeight() const { return Sync(), wy2_ - wy1_ + 1; }

  // Cursor relative to the window, 1-based. GotoXY outside the window is
  // ignored, as CRT does.
  int WhereX() const { return Sync(), cx_ - wx1_ + 1; }
  int WhereY() const { return Sync(), cy_ - wy1_ + 1; }
  // Inline: the local interpreter moves the cursor on nearly every
  // sequence of an animation.
  void GotoXY(int x, int y) {
    Sync();
    int ax = wx1_ + x - 1, ay = wy1_ + y - 1;
    if (x < 1 || y < 1 || ax > wx2_ || ay > wy2_) return;
    cx_ = ax, cy_ = ay;
    Touch();
  }

  uint8_t Attr() const { return Sync(), attr_; }
  void SetAttr(uint8_t a) {
    Sync();
    attr_ = a;
  }
  // CRT TextColor: colour 0..15, +16 (or the blink bit 128) for blink.
  void TextColor(int color);
  // CRT TextBackground: colour 0..7.
  void TextBackground(int color);

  void ClrScr();   // clears the window, cursor to its top left
  void ClrEol();   // clears from the cursor to the window's right edge
  void InsLine();  // inserts a blank line at the cursor row (window only)
  void DelLine();  // deletes the cursor row, the window below moves up
  // Rows top..bottom of the window (window rows) move up by n rows (n > 0)
  // or down by -n (n < 0) inside the window's columns, in one step; the
  // rows that come free are blank in the current attribute, all of them
  // when n is the rows' count or more. The cursor stays. Rows outside the
  // window: nothing happens.
  void ScrollRows(int top, int bottom, int n);
  // Blanks in the current attribute over window columns left..right of
  // window rows top..bottom. The cursor stays. Outside the window: nothing.
  void ClearArea(int left, int top, int right, int bottom);

  // Writes with BEL, BS, CR and LF interpreted; every other byte is drawn.
  // Writing in the window's last column moves to the next line at once,
  // scrolling the window when it was the last line. Inline, as the local
  // interpreter's text between two sequences is often a cell or a line
  // end.
  void Write(uint8_t ch) {
    Sync();
    switch (ch) {
      case 7:
        Bell();
        return;
      case 8:
        if (cx_ > wx1_) --cx_;
        break;
      case 10:
        NewLine();
        break;
      case 13:
        cx_ = wx1_;
        break;
      default:
        Put(ch);
        return;
    }
    Touch();
  }
  void Write(std::string_view text) {
    Sync();
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* end = p + text.size();
    while (p < end) {
      // Drawn characters up to the row's last column go straight into the
      // row; the last column, controls and line ends take the general path.
      // The cursor is kept in a local while the cells are stored (a store
      // to a cell could be a store to anything, for the compiler).
      Cell* row = &cells_[(cy_ - 1) * kColumns];
      const unsigned char* from = p;
      const uint8_t attr = attr_;
      const int right = wx2_;
      int x = cx_;
      while (p < end && x < right && !IsControl(*p)) row[x++ - 1] = Cell{*p++, attr};
      if (p > from) {
        cx_ = x;
        Touch();
      }
      if (p < end) Write(*p++);
    }
  }
  // Draws a byte at the cursor and advances, with no control meaning.
  void Put(uint8_t ch) {
    Sync();
    cells_[(cy_ - 1) * kColumns + (cx_ - 1)] = Cell{ch, attr_};
    if (cx_ < wx2_) {
      ++cx_;
    } else {
      cx_ = wx1_;
      NewLine();
    }
    Touch();
  }

  // Absolute cell access, 1-based.
  const Cell& At(int x, int y) const { return Sync(), cells_[(y - 1) * kColumns + (x - 1)]; }
  void Set(int x, int y, Cell c);

  // Bit 7 of every cell as a bright background (true) or blink (false, the
  // start). It changes how the cells look, not the cells.
  bool BrightBackgrounds() const { return Sync(), brightBackgrounds_; }
  void SetBrightBackgrounds(bool on);

  bool CursorVisible() const { return Sync(), cursorVisible_; }
  void SetCursorVisible(bool v);
  int CursorColumn() const { return Sync(), cx_; }  // absolute
  int CursorRow() const { return Sync(), cy_; }     // absolute

  // One save area of the top 25 lines and the cursor (relative to the
  // window); a second save overwrites the first.
  void Save25();
  void Restore25();

  // Row y (absolute) as CP437 bytes, trailing blanks removed; for tests.
  std::string RowText(int y) const;
  // Row y as UTF-8, trailing blanks removed.
  std::string RowUtf8(int y) const;

  // Increases on every change; displays redraw when it moved.
  uint64_t Version() const { return Sync(), version_; }

  // Called for BEL.
  std::function<void()> onBell;

  // While another thread draws on this model, every access from any other
  // thread first waits for it through this hook (null the rest of the
  // time). Set and cleared only while that thread has nothing in hand.
  using CatchUp = void (*)();
  void SetCatchUp(CatchUp hook) { catchUp_ = hook; }

  // The cursor taken in hand for a run of drawing (see Pen).
  class Pen;

 private:
  void Sync() const {
    if (catchUp_ != nullptr && !drawingBeside) catchUp_();
  }
  void ScrollUp();
  void NewLine() {
    if (cy_ < wy2_) ++cy_;
    else ScrollUp();
  }
  void Bell();
  // BEL, BS, LF and CR: the bytes Write does not draw.
  static bool IsControl(uint8_t ch) { return ch < 14 && ((1u << 7 | 1u << 8 | 1u << 10 | 1u << 13) >> ch & 1u); }
  void Touch() { ++version_; }

  int lines_;
  std::vector<Cell> cells_;
  int wx1_ = 1, wy1_ = 1, wx2_ = kColumns, wy2_;
  int cx_ = 1, cy_ = 1;
  uint8_t attr_ = 0x07;
  bool cursorVisible_ = true;
  bool brightBackgrounds_ = false;
  std::array<Cell, kColumns * 25> saved_{};
  int savedX_ = 1, savedY_ = 1;
  uint64_t version_ = 0;
  CatchUp catchUp_ = nullptr;
};


// The cursor taken out of the model for a run of cells and moves drawn at
// once, the local interpreter's on an animation (a sequence for nearly
// every cell): the same operations as the Screen's, with the cursor kept
// in the Pen (a local, where a store to a cell cannot touch it) and the
// wait for a drawing beside the line made once, when the Pen is taken.
// Lift puts the cursor back; nothing else may look at or change the model
// while the Pen is out. Cells are drawn in the model's attribute of the
// moment.
class Screen::Pen {
 public:
  explicit Pen(Screen& s) : s_(s) {
    s.Sync();
    cx_ = s.cx_, cy_ = s.cy_;
    left_ = s.wx1_, top_ = s.wy1_, right_ = s.wx2_, bottom_ = s.wy2_;
  }
  void Lift() {
    s_.cx_ = cx_, s_.cy_ = cy_;
    s_.version_ += touches_;
    touches_ = 0;
  }

  // Relative to the window, as WhereX and WhereY.
  int WhereX() const { return cx_ - left_ + 1; }
  int WhereY() const { return cy_ - top_ + 1; }
  void GotoXY(int x, int y) {
    const int ax = left_ + x - 1, ay = top_ + y - 1;
    if (x < 1 || y < 1 || ax > right_ || ay > bottom_) return;
    cx_ = ax, cy_ = ay;
    ++touches_;
  }
  // GotoXY to a column of the cursor's row, and to a row in its column.
  void GotoX(int x) {
    const int ax = left_ + x - 1;
    if (x < 1 || ax > right_) return;
    cx_ = ax;
    ++touches_;
  }
  void GotoY(int y) {
    const int ay = top_ + y - 1;
    if (y < 1 || ay > bottom_) return;
    cy_ = ay;
    ++touches_;
  }
  // Write for every byte but BEL.
  void Write(uint8_t ch) {
    switch (ch) {
      case 8:
        if (cx_ > left_) --cx_;
        break;
      case 10: NewLine(); break;
      case 13: cx_ = left_; break;
      default: return Put(ch);
    }
    ++touches_;
  }
  // Put for each byte from p on up to the first control character (below
  // a blank) or the end, p's own whatever it is: where it stopped. Stored
  // straight into the row up to the window's last column.
  const char* Draw(const char* p, const char* end) {
    const uint8_t attr = s_.attr_;
    Cell* row = &s_.cells_[(cy_ - 1) * kColumns] - 1;
    int x = cx_;
    do {
      if (x < right_) {
        row[x++] = Cell{static_cast<uint8_t>(*p++), attr};
      } else {
        cx_ = x;
        Put(static_cast<uint8_t>(*p++));
        row = &s_.cells_[(cy_ - 1) * kColumns] - 1;
        x = cx_;
      }
    } while (p < end && static_cast<uint8_t>(*p) >= 32);
    cx_ = x;
    ++touches_;
    return p;
  }
  void Put(uint8_t ch) {
    s_.cells_[(cy_ - 1) * kColumns + (cx_ - 1)] = Cell{ch, s_.attr_};
    if (cx_ < right_) {
      ++cx_;
    } else {
      cx_ = left_;
      NewLine();
    }
    ++touches_;
  }

 private:
  void NewLine() {
    if (cy_ < bottom_) ++cy_;
    else s_.ScrollUp();  // the cursor stays: ScrollUp needs none
  }

  Screen& s_;
  int cx_, cy_;
  // The window, which stays while the Pen is out.
  int left_, top_, right_, bottom_;
  uint64_t touches_ = 0;
};

}  // namespace plat
