// The local ANSI interpreter against an independent terminal emulator:
// libvterm plays the caller's terminal, fed the same pictures as UTF-8, and
// both screens must agree cell by cell in characters and colours.
//
// libvterm follows the VT100 where the PC's console did otherwise; a small
// filter in front of it turns each of those places into the VT100 sequence
// that has the console's effect. The rules, and why:
//  1. CP437 bytes are sent as their Unicode glyphs (the terminal is UTF-8),
//     control characters the console draws (hearts, smileys) included.
//  2. Wrap: the console moves to the next line as soon as column 80 is
//     written (scrolling at the bottom); the VT100 waits for the next
//     character. After every character written in column 80 the filter
//     sends CR LF.
//  3. ESC [ s / ESC [ u: the VT100 has no such save; the filter notes
//     libvterm's cursor at "s" and sends a cursor position at "u" (nothing
//     when nothing was saved, as the console ignores the move to 0,0).
//  4. ESC [ 2 J clears and homes the cursor on the console; the VT100 does
//     not home, so the filter adds ESC [ H. Form feed clears the window on
//     the console and is a line feed to the VT100: it becomes ESC [ 2 J
//     ESC [ H.
//  5. SGR: the console knows 0 1 5 7 27 30..37 40..47; the filter drops the
//     other numbers, which the console ignores but the VT100 would take
//     (underline, normal intensity).
//  6. Tab writes blanks on the console up to the next stop (columns 9, 17,
//     25 ...); the VT100 only moves. The filter sends the blanks.
//  7. ESC [ M (N, |) with nothing between is a tune on the console and
//     Delete Line to the VT100: the filter drops the tune up to its
//     Ctrl-N, the next ESC or the tune's bound.
//  8. What the console drops the filter does not send: sequences it does
//     not carry out (private modes, reports, intermediate bytes),
//     a sequence broken by a byte no sequence holds, an ESC without "[".
// The scroll region (ESC [ top ; bottom r) both keep, and it passes.
// Colours: libvterm's bold with an ANSI colour 0..7 is the console's bright
// colour 8..15; a default colour is 7 on 0; libvterm keeps the colours of a
// reversed cell and marks it, the console swaps them (its bright bit stays
// with the letters). Blank cells are compared by
// character and background only: their foreground cannot be seen.
#include <gtest/gtest.h>
#include <vterm.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <optional>
#include <string>
#include <vector>

#include "kit/ansi_local.h"
#include "kit/session.h"
#include "platform/files/cp437.h"
#include "platform/devices.h"
#include "platform/speaker_open.h"
#include "tests/e2e/ansi_pictures.h"
#include "tests/fakes/fakes.h"
#include "tests/fakes/corpus.h"

namespace {

constexpr int kRows = 25, kCols = 80;
constexpr std::array<int, 8> kPcToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

class VtermOracle {
 public:
  VtermOracle() {
    vt_ = vterm_new(kRows, kCols);
    vterm_set_utf8(vt_, 1);
    state_ = vterm_obtain_state(vt_);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
  }
  ~VtermOracle() { vterm_free(vt_); }

  // Feeds CP437 bytes through the filter.
  void Feed(std::string_view in) {
    size_t i = 0;
    while (i < in.size()) {
      uint8_t c = in[i];
      if (c == 27 && i + 1 < in.size() && in[i + 1] == '[') {
        if (i + 2 < in.size() && (in[i + 2] == 'M' || in[i + 2] == 'N' || in[i + 2] == '|')) {
          i = SkipTune(in, i);  // rule 7
          continue;
        }
        size_t j = i + 2;
        while (j < in.size() && static_cast<uint8_t>(in[j]) >= 0x20 && static_cast<uint8_t>(in[j]) <= 0x3F) ++j;
        if (j >= in.size()) break;
        uint8_t final = in[j];
        if (final >= 0x40 && final <= 0x7E) {
          Sequence(in.substr(i + 2, j - i - 2), static_cast<char>(final), in, j);
          i = j + 1;
        } else {
          // No sequence holds that byte: the console drops the sequence
          // (and a CR with it) and shows any other byte.
          ++rulesApplied[8];
          i = final == '\r' ? j + 1 : j;
        }
        continue;
      }
      if (c == 27) {  // an ESC without "[" is dropped; the next byte shows
        ++rulesApplied[8];
        ++i;
        continue;
      }
      switch (c) {
        case 12:  // rule 4
          ++rulesApplied[4];
          Send("\x1b[2J\x1b[H");
          break;
        case 9: Tab(); break;                   // rule 6
        case 7: case 8: case 10: case 13: Send(std::string(1, static_cast<char>(c))); break;
        default: Glyph(c); break;               // rules 1, 2
      }
      ++i;
    }
  }

  VTermPos Cursor() {
    VTermPos p;
    vterm_state_get_cursorpos(state_, &p);
    return p;
  }

  VTermScreenCell Cell(int row, int col) {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell);
    return cell;
  }

  int rulesApplied[9] = {};

 private:
  void Send(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

  void Glyph(uint8_t c) {
    std::string utf8;
    plat::AppendUtf8(utf8, plat::Cp437ToUnicode(c));
    if (c < 32 || c >= 128) ++rulesApplied[1];
    bool lastColumn = Cursor().col == kCols - 1;
    Send(utf8);
    if (lastColumn) {
      Send("\r\n");
      ++rulesApplied[2];
    }
  }

  void Tab() {
    ++rulesApplied[6];
    for (int i = 0; i < 8; ++i) {
      Glyph(' ');
      if (Cursor().col % 8 == 0) return;
    }
  }

  static std::vector<int> Numbers(std::string_view params) {
    std::vector<int> out;
    size_t pos = 0;
    for (;;) {
      size_t semi = params.find(';', pos);
      std::string_view part = params.substr(pos, semi == std::string_view::npos ? std::string_view::npos : semi - pos);
      out.push_back(part.empty() ? 0 : std::stoi(std::string(part)));
      if (semi == std::string_view::npos) return out;
      pos = semi + 1;
    }
  }

  void Sequence(std::string_view params, char final, std::string_view in, size_t& end) {
    (void)in;
    (void)end;
    std::string p(params);
    if (params.find_first_not_of("0123456789;") != std::string_view::npos) {
      ++rulesApplied[8];  // private or with intermediate bytes: dropped on the console
      return;
    }
    switch (final) {
      case 'A': case 'B': case 'C': case 'D': case 'H': case 'f':
        Send("\x1b[" + p + final);
        return;
      case 's':
        ++rulesApplied[3];
        saved_ = Cursor();
        return;
      case 'u':
        ++rulesApplied[3];
        if (saved_) Send("\x1b[" + std::to_string(saved_->row + 1) + ";" + std::to_string(saved_->col + 1) + "H");
        return;
      case 'J':
        Send("\x1b[" + p + "J");
        if (Numbers(params)[0] == 2) {
          ++rulesApplied[4];
          Send("\x1b[H");
        }
        return;
      case 'm':
        for (int n : Numbers(params)) {
          if (n == 0 || n == 1 || n == 5 || n == 7 || n == 27 || (n >= 30 && n <= 37) || (n >= 40 && n <= 47))
            Send("\x1b[" + std::to_string(n) + "m");
          else
            ++rulesApplied[5];
        }
        return;
      case 'K': case 'L': case 'M': case 'r':
        Send("\x1b[" + p + final);
        return;
      default:
        ++rulesApplied[8];  // dropped on the console, so not sent
        return;
    }
  }

  // A tune: to its Ctrl-N, up to the next ESC, or to its bound; returns
  // where the text goes on.
  size_t SkipTune(std::string_view in, size_t i) {
    ++rulesApplied[7];
    size_t kept = 0, j = i + 3;
    for (; j < in.size() && in[j] != '\x0e' && in[j] != 27 && kept + 3 < 255; ++j)
      if (in[j] != '\r' && in[j] != '\n') ++kept;
    return j < in.size() && in[j] == '\x0e' ? j + 1 : j;
  }

  VTerm* vt_;
  VTermState* state_;
  VTermScreen* screen_;
  std::optional<VTermPos> saved_;
};

class AnsiVtermTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = plat::Dev();
    plat::Dev().screen = &screen_;
    plat::Dev().clock = &clock_;
    plat::SetSpeaker(&speaker_);
    DoorSessionClear();
    AnsiReset();
  }
  void TearDown() override {
    plat::SetSpeaker(nullptr);
    plat::Dev() = saved_;
  }

  // Both screens after the picture; returns the number of cells that differ
  // (the first few are reported).
  int Compare(const std::string& picture, const std::string& name) {
    for (unsigned char c : picture) AnsiLocalChar(c);
    oracle_.Feed(picture);
    int differ = 0;
    for (int row = 0; row < kRows; ++row) {
      for (int col = 0; col < kCols; ++col) {
        const plat::Cell& ours = screen_.At(col + 1, row + 1);
        VTermScreenCell theirs = oracle_.Cell(row, col);
        char32_t ch = theirs.chars[0] ? theirs.chars[0] : U' ';
        int fg = VTERM_COLOR_IS_DEFAULT_FG(&theirs.fg) ? 7 : theirs.fg.indexed.idx;
        if (theirs.attrs.bold && fg < 8) fg += 8;
        int bg = VTERM_COLOR_IS_DEFAULT_BG(&theirs.bg) ? 0 : theirs.bg.indexed.idx;
        if (theirs.attrs.reverse) {
          int letters = bg + (fg & 8);
          bg = fg & 7;
          fg = letters;
        }
        int ourFg = ours.attr & 15, ourBg = (ours.attr >> 4) & 7;
        int ourFgAnsi = kPcToAnsi[ourFg & 7] + (ourFg & 8);
        bool blank = ours.ch == ' ';
        bool same = plat::Cp437ToUnicode(ours.ch) == (ch == U' ' && blank ? U' ' : ch) &&
                    kPcToAnsi[ourBg] == bg &&
                    (blank || (ourFgAnsi == fg && bool(ours.attr & 128) == bool(theirs.attrs.blink)));
        if (!same && ++differ <= 5) {
          std::string mine, other;
          plat::AppendUtf8(mine, plat::Cp437ToUnicode(ours.ch));
          plat::AppendUtf8(other, ch);
          ADD_FAILURE() << name << " row " << row + 1 << " col " << col + 1 << ": ours '" << mine << "' fg "
                        << ourFgAnsi << " bg " << kPcToAnsi[ourBg] << " blink " << (ours.attr >> 7)
                        << ", libvterm '" << other << "' fg " << fg << " bg " << bg << " blink "
                        << theirs.attrs.blink;
        }
      }
    }
    VTermPos cursor = oracle_.Cursor();
    EXPECT_EQ(screen_.WhereX(), cursor.col + 1) << name << ": cursor column";
    EXPECT_EQ(screen_.WhereY(), cursor.row + 1) << name << ": cursor row";
    return differ;
  }

  plat::Screen screen_;
  fakes::FakeClock clock_;
  fakes::RecordingSpeaker speaker_{clock_};
  VtermOracle oracle_;

 private:
  plat::Devices saved_{};
};

TEST_F(AnsiVtermTest, ColourBars) { EXPECT_EQ(Compare(pictures::ColourBars(), "bars"), 0); }

TEST_F(AnsiVtermTest, FramedBoxWithSaveAndRestore) {
  EXPECT_EQ(Compare(pictures::FramedBox(), "box"), 0);
  EXPECT_EQ(screen_.RowText(8).substr(19, 10), "!aved here") << "back where it was saved";
}

TEST_F(AnsiVtermTest, WrapAndScrollAtTheBottom) { EXPECT_EQ(Compare(pictures::WrapAtTheBottom(), "wrap"), 0); }

// Each generated picture on a fresh pair of screens.
class AnsiVtermGenerated : public AnsiVtermTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(AnsiVtermGenerated, SameScreen) {
  std::string picture = pictures::Generate(GetParam());
  EXPECT_EQ(Compare(picture, "seed " + std::to_string(GetParam())), 0);
  // The picture exercised every rule of the filter, and the tunes played.
  for (int rule = 1; rule <= 7; ++rule) EXPECT_GT(oracle_.rulesApplied[rule], 0) << "rule " << rule;
  EXPECT_FALSE(speaker_.tones.empty());
}

INSTANTIATE_TEST_SUITE_P(Seeds, AnsiVtermGenerated, ::testing::Range<uint32_t>(1, 41));

// Every real picture of the shared corpus, read where it lies: still art,
// ASCII art, cursor animations, BBS captures and music files. Pictures
// taller than the screen scroll on both, so each file is compared whole, as
// the screen shows it at the end, cell for cell and by the cursor.
std::filesystem::path CorpusArt() { return fakes::CorpusPath("art"); }

class AnsiVtermCorpus : public AnsiVtermTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(AnsiVtermCorpus, SameScreen) {
  if (GetParam().empty()) GTEST_SKIP() << "no corpus: set LUMADEX_CORPUS or put it at ../shared/corpus";
  std::ifstream in(CorpusArt() / GetParam(), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  std::string picture = bytes.str();
  ASSERT_FALSE(picture.empty()) << GetParam();
  picture.resize(std::min(picture.size(), picture.find('\x1a')));  // the picture ends at its Ctrl-Z
  screen_.SetAttr(0x07);  // the normal colour, libvterm's default
  screen_.ClrScr();
  EXPECT_EQ(Compare(picture, GetParam()), 0);
}

INSTANTIATE_TEST_SUITE_P(Corpus, AnsiVtermCorpus, ::testing::ValuesIn(fakes::CorpusPictureParams()));

}  // namespace
