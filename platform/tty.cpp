#include "platform/tty.h"

#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/files/cp437.h"
#include "platform/devices.h"
#include "platform/key_decoder.h"

namespace plat {
namespace {

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey)
// to curses order.
constexpr short kPcToCurses[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
// The same for ANSI SGR codes in the closing screen dump.
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

class TtyDisplay : public Display {
 public:
  TtyDisplay() {
    std::setlocale(LC_ALL, "");
    term_ = newterm(nullptr, stdout, stdin);
    if (!term_) return;
    set_term(term_);
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, FALSE);
    if (has_colors()) {
      start_color();
      bright16_ = COLORS >= 16;
      // Backgrounds 8..15 are there for bright backgrounds, on terminals
      // with 16 colours.
      int backgrounds = bright16_ ? 16 : 8;
      for (int bg = 0; bg < backgrounds; ++bg)
        for (int fg = 0; fg < 16; ++fg) {
          short pair = static_cast<short>(1 + bg * 16 + fg);
          if (pair >= COLOR_PAIRS) continue;
          short cfg = kPcToCurses[fg & 7];
          if (bright16_ && fg >= 8) cfg = static_cast<short>(cfg + 8);
          short cbg = kPcToCurses[bg & 7];
          if (bg >= 8) cbg = static_cast<short>(cbg + 8);
          init_pair(pair, cfg, cbg);
        }
    }
  }

  ~TtyDisplay() override {
    if (term_ && !closed_) endwin();
  }

  void Show(const Screen& s) override {
    if (!term_ || suspended_ || closed_) return;
    // Bright backgrounds change how every cell with bit 7 looks: all are
    // drawn again.
    if (static_cast<int>(shown_.size()) != Screen::kColumns * s.Lines() ||
        shownBright_ != s.BrightBackgrounds()) {
      shown_.assign(Screen::kColumns * s.Lines(), Cell{0, 0xFF});
      shownBright_ = s.BrightBackgrounds();
      clear();
    }
    for (int y = 1; y <= s.Lines(); ++y)
      for (int x = 1; x <= Screen::kColumns; ++x) {
        const Cell& c = s.At(x, y);
        Cell& old = shown_[(y - 1) * Screen::kColumns + (x - 1)];
        if (c == old) continue;
        old = c;
        Draw(x, y, c, shownBright_);
      }
    curs_set(s.CursorVisible() ? 1 : 0);
    move(s.CursorRow() - 1, s.CursorColumn() - 1);
    refresh();
  }

  void Suspend() override {
    if (!term_ || suspended_) return;
    endwin();
    suspended_ = true;
  }

  void Resume() override {
    if (!term_ || !suspended_) return;
    suspended_ = false;
    reset_prog_mode();
    clearok(curscr, TRUE);
    shown_.clear();
    Show(*Dev().screen);
  }

  void Beep() override {
    if (term_) beep();
  }

  void Close(const Screen& s) override {
    if (!term_ || closed_) return;
    Show(s);
    endwin();
    closed_ = true;
    Dump(s);
  }

 private:
  void Draw(int x, int y, Cell c, bool brightBackgrounds) {
    wchar_t wch[2] = {static_cast<wchar_t>(Cp437ToUnicode(c.ch)), 0};
    attr_t a = A_NORMAL;
    int fg = c.attr & 0x0F, bg = (c.attr >> 4) & 7;
    if (!bright16_ && fg >= 8) a |= A_BOLD;
    // A terminal of 8 colours has no bright background to give: the cell
    // keeps its plain one, and does not blink.
    if (c.attr & 0x80) {
      if (!brightBackgrounds) a |= A_BLINK;
      else if (bright16_) bg += 8;
    }
    short pair = static_cast<short>(1 + bg * 16 + (bright16_ ? fg : (fg & 7)));
    if (!has_colors() || pair >= COLOR_PAIRS) pair = 0;
    cchar_t cc;
    setcchar(&cc, wch, a, pair, nullptr);
    mvadd_wch(y - 1, x - 1, &cc);
  }

  // Prints the last screen on the terminal's own screen, so that what the
  // door showed last (a fatal message, say) stays readable after it ends.
  static void Dump(const Screen& s) {
    int last = 0;
    for (int y = 1; y <= s.Lines(); ++y)
      if (!s.RowText(y).empty()) last = y;
    std::string out;
    int attr = -1;
    for (int y = 1; y <= last; ++y) {
      int width = static_cast<int>(s.RowText(y).size());
      for (int x = 1; x <= width; ++x) {
        const Cell& c = s.At(x, y);
        if (c.attr != attr) {
          attr = c.attr;
          int fg = attr & 0x0F, bg = (attr >> 4) & 7;
          bool blinkBit = attr & 0x80;
          bool blink = blinkBit && !s.BrightBackgrounds();
          std::string background = (blinkBit && !blink ? "10" : "4") + std::to_string(kPcToAnsi[bg]);
          out += "\x1b[0;" + std::string(fg >= 8 ? "1;" : "") + (blink ? "5;" : "") + "3" +
                 std::to_string(kPcToAnsi[fg & 7]) + ";" + background + "m";
        }
        AppendUtf8(out, Cp437ToUnicode(c.ch));
      }
      out += "\x1b[0m\r\n";
      attr = -1;
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
  }

  SCREEN* term_ = nullptr;
  bool bright16_ = false;
  bool suspended_ = false;
  bool closed_ = false;
  bool shownBright_ = false;
  std::vector<Cell> shown_;
};

class TtyKeyboard : public Keyboard {
 public:
  bool KeyPressed() override {
    Pump();
    return decoder_.HasKey();
  }
  int ReadKey() override {
    Pump();
    return decoder_.Next();
  }
  int PollFd() override { return eof_ ? -1 : STDIN_FILENO; }
  int PendingTimeoutMs() override { return decoder_.PendingMs(Dev().clock->MonotonicMs()); }

 private:
  // Codes decoded ahead of the program: past them the terminal keeps what
  // was typed (a paste waits in the kernel, not in memory of ours).
  static constexpr size_t kCodesAhead = 512;

  void Pump() {
    int64_t now = Dev().clock->MonotonicMs();
    while (!eof_ && decoder_.Pending() < kCodesAhead) {
      pollfd p{STDIN_FILENO, POLLIN, 0};
      if (poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) break;
      unsigned char buf[256];
      ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
      if (n == 0) eof_ = true;
      if (n <= 0) break;
      for (ssize_t i = 0; i < n; ++i) decoder_.Feed(buf[i], now);
    }
    decoder_.Timeout(now);
  }

  KeyDecoder decoder_;
  bool eof_ = false;
};

}  // namespace

bool StdioIsTerminal() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

std::unique_ptr<Display> OpenTtyDisplay() { return std::make_unique<TtyDisplay>(); }

std::unique_ptr<Keyboard> OpenTtyKeyboard() { return std::make_unique<TtyKeyboard>(); }

}  // namespace plat
