// A VT-style caller's terminal (libvterm, fed the caller's bytes as they
// leave the door, with nothing in between) against the DOS screen of the
// same picture, which the local interpreter draws: after every real
// picture of the shared corpus both are equal cell for cell, in
// characters, colours and the cursor. A BBS terminal's caller gets the
// picture's bytes exactly as the file has them.
//
// Colours: libvterm's bold with an ANSI colour 0..7 is the DOS screen's
// bright colour 8..15; a default colour is 7 on 0; libvterm keeps the
// colours of a reversed cell and marks it, the DOS screen swaps them (its
// bright bit stays with the letters). Blank cells are compared by character
// and background only: their foreground cannot be seen.
#include <gtest/gtest.h>
#include <vterm.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "door/picture.h"
#include "door/picture_test_fixture.h"
#include "door/sauce.h"
#include "door/sauce_info.h"
#include "kit/ice_colors.h"
#include "kit/ansi_local.h"
#include "kit/caller_stream.h"
#include "kit/charset.h"
#include "kit/output.h"
#include "kit/session.h"
#include "platform/files/cp437.h"
#include "tests/fakes/corpus.h"
#include "tests/fakes/fakes.h"

namespace {

constexpr int kRows = 25, kCols = 80;
constexpr std::array<int, 8> kPcToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

class Vterm {
 public:
  Vterm() {
    vt_ = vterm_new(kRows, kCols);
    vterm_set_utf8(vt_, 1);
    state_ = vterm_obtain_state(vt_);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
  }
  ~Vterm() { vterm_free(vt_); }
  Vterm(const Vterm&) = delete;
  Vterm& operator=(const Vterm&) = delete;

  void Feed(std::string_view utf8) { vterm_input_write(vt_, utf8.data(), utf8.size()); }

  // Row y (1-based) as text, trailing blanks removed (ASCII rows only).
  std::string Row(int y) {
    std::string text;
    for (int col = 0; col < kCols; ++col) {
      VTermScreenCell cell;
      vterm_screen_get_cell(screen_, VTermPos{y - 1, col}, &cell);
      text += cell.chars[0] > 0 && cell.chars[0] < 128 ? static_cast<char>(cell.chars[0]) : ' ';
    }
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  // Cells equal to the DOS screen's (the first few that differ are told
  // in *why); the cursor counts as one more cell.
  int EqualCells(const plat::Screen& dos, std::string* why) {
    int equal = 0;
    for (int row = 0; row < kRows; ++row) {
      for (int col = 0; col < kCols; ++col) {
        const plat::Cell& ours = dos.At(col + 1, row + 1);
        VTermScreenCell theirs;
        vterm_screen_get_cell(screen_, VTermPos{row, col}, &theirs);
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
        // iCE colours: the blink bit is a bright background, nothing blinks.
        bool blinks = (ours.attr & 128) != 0 && !dos.BrightBackgrounds();
        int ourBgAnsi = kPcToAnsi[ourBg] + ((ours.attr & 128) != 0 && dos.BrightBackgrounds() ? 8 : 0);
        bool blank = ours.ch == ' ' || ours.ch == 0;
        bool same = plat::Cp437ToUnicode(ours.ch) == ch && ourBgAnsi == bg &&
                    (blank || (ourFgAnsi == fg && blinks == bool(theirs.attrs.blink)));
        if (same) {
          ++equal;
        } else if (why != nullptr && ++told_ <= 3) {
          std::string mine, other;
          plat::AppendUtf8(mine, plat::Cp437ToUnicode(ours.ch));
          plat::AppendUtf8(other, ch);
          *why += "row " + std::to_string(row + 1) + " col " + std::to_string(col + 1) + ": DOS '" + mine +
                  "' fg " + std::to_string(ourFgAnsi) + " bg " + std::to_string(ourBgAnsi) + ", VT '" +
                  other + "' fg " + std::to_string(fg) + " bg " + std::to_string(bg) + "\n";
        }
      }
    }
    VTermPos p;
    vterm_state_get_cursorpos(state_, &p);
    if (dos.WhereX() == p.col + 1 && dos.WhereY() == p.row + 1) ++equal;
    else if (why != nullptr)
      *why += "cursor: DOS " + std::to_string(dos.WhereX()) + "," + std::to_string(dos.WhereY()) + ", VT " +
              std::to_string(p.col + 1) + "," + std::to_string(p.row + 1) + "\n";
    return equal;
  }

 private:
  VTerm* vt_;
  VTermState* state_;
  VTermScreen* screen_;
  int told_ = 0;
};

constexpr int kAllCells = kRows * kCols + 1;

// The picture as the door shows it: without its SAUCE and end marks.
std::string Picture(const std::filesystem::path& file) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (f == nullptr) return {};
  std::fseek(f, 0, SEEK_END);
  int64_t size = std::ftell(f);
  int64_t n = PictureBytes(f, size);
  std::string bytes(static_cast<size_t>(n), '\0');
  size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  bytes.resize(got);
  return bytes;
}

class VtCaller : public fakes::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    UseLine();
    Session.Graphics = 3;
    Session.AnsiColors = true;
    Session.LocalAnsi = true;
  }

  // A fresh call of the given family: the DOS screen cleared in the
  // normal colour (libvterm's default), the caller's terminal just reset.
  void Call(bool vt, bool utf8, bool ice = false) {
    Session.VtCaller = vt;
    Session.Utf8Caller = utf8;
    AnsiReset();
    CallerStreamReset();
    DoorIceColors(ice);
    // The door's colours before a picture, on both screens.
    DoorSetBackground(0);
    DoorSetColor(7);
    screen.ClrScr();
    line->TakeSent();
  }

  // The picture to both screens, as the picture display hands it over, and
  // what the caller got.
  std::string Show(const std::string& picture) {
    for (size_t at = 0; at < picture.size(); at += 4096) DoorWriteBlock(std::string_view(picture).substr(at, 4096));
    CallerSettle();
    return line->TakeSent();
  }
};

TEST_F(VtCaller, PlacesWhereTheFamiliesDiffer) {
  struct {
    const char* what;
    std::string picture;
  } cases[] = {
      {"a full row, then a line end", std::string(80, 'x') + "\r\nnext"},
      {"a full row, then a cursor move", std::string(80, '=') + "\x1b[2Aup\x1b[5Cright"},
      {"the bottom right cell, then a colour and a position",
       "\x1b[25;1H" + std::string(80, '#') + "\x1b[44m\x1b[1;1Htop"},
      {"a clear in the middle", "junk\x1b[2Jhome"},
      {"a form feed", "junk\fhome"},
      {"save and restore", "\x1b[5;10H\x1b[s\x1b[1;31mred\x1b[20;1H\x1b[ugreen"},
      {"tabs", "a\tb\t\tc" + std::string(70, '-') + "\td"},
      {"glyph controls", "\x01\x02\x03\x04\x05\x06\x0e\x0f\x10\x11\x12\x15\x16\x1e\x1f"},
      {"colours a DOS screen ignores", "\x1b[1;4;31mA\x1b[22mB\x1b[38;5;200mC\x1b[0mD"},
      {"private modes and reports", "\x1b[?7lX" + std::string(85, 'y') + "\x1b[6n\x1b[?25l"},
      {"an ESC without [", "\x1b[1;33mbold\x1b" "A\x1b[34mblue"},
      {"a tune", "\x1b[MFT120O4C\x0e" "after\x1b[7Mlines"},
      {"blink as it is", "\x1b[5;44mB\x1b[0mN"},
      {"a scroll region", "\x1b[1;1Htop\x1b[6;12r\x1b[12;1H\r\nin\x1b[7Mdel\x1b[r\x1b[25;1H" + std::string(80, 'z')},
  };
  for (const auto& c : cases) {
    Call(true, true);
    Vterm vt;
    vt.Feed(Show(c.picture));
    std::string why;
    EXPECT_EQ(vt.EqualCells(screen, &why), kAllCells) << c.what << "\n" << why;
  }
}

// A BBS terminal is a DOS screen: the picture goes as it is, CP437, and so
// it does on a VT caller when the sysop says the terminal is a BBS one.
// iCE colours on a VT terminal: bright backgrounds for the blink bit, which
// the door's ESC [ ? 3 3 h asks of BBS terminals.
TEST_F(VtCaller, IceColoursAreBrightBackgrounds) {
  for (std::string picture : {"\x1b[5;44mB\x1b[0mN\x1b[1;5mX\x1b[42mY\x1b[0;41mR",
                              "\x1b[5m\x1b[47mW\x1b[25mV", "\x1b[5;31m\x1b" "Aq\x1b[32mr",
                              "\x1b[5;31m\xba" "q\x1b[32mr"}) {
    Call(true, true, true);
    Vterm vt;
    vt.Feed(Show(picture));
    std::string why;
    EXPECT_EQ(vt.EqualCells(screen, &why), kAllCells) << picture << "\n" << why;
  }
}

TEST_F(VtCaller, BbsTerminalsGetThePictureAsItIs) {
  std::string picture = std::string(80, 'x') + "\r\n\x1b[2J\x1b[s\t\x01\x1b[?33h\x1b[MFC\x0e\x1b[6n\xdb";
  Call(false, false);
  EXPECT_EQ(Show(picture), picture);
}

class VtCallerCorpus : public VtCaller, public ::testing::WithParamInterface<std::string> {};

// Every real picture, read where it lies. The cells a VT caller saw equal
// before the VT form (the file's bytes, in UTF-8) are printed beside the
// cells equal with it.
TEST_P(VtCallerCorpus, EndsOnTheDosScreen) {
  if (GetParam().empty()) GTEST_SKIP() << "no corpus: set LUMADEX_CORPUS or put it at ../shared/corpus";
  std::filesystem::path file = fakes::CorpusPath("art") / GetParam();
  std::string picture = Picture(file);
  ASSERT_FALSE(picture.empty()) << GetParam();
  // Drawn for iCE colours, as the picture display tells them.
  bool ice = file.extension() == ".ICE";
  if (std::FILE* f = std::fopen(file.c_str(), "rb")) {
    std::fseek(f, 0, SEEK_END);
    std::optional<SauceInfo> info = ReadSauceInfo(f, std::ftell(f));
    ice = ice || (info && SauceIceColors(*info));
    std::fclose(f);
  }

  Call(false, false, ice);
  EXPECT_EQ(Show(picture), picture) << GetParam() << ": a BBS terminal's bytes are the file's";
  Vterm before;
  before.Feed(Cp437ToCaller(picture));
  int equalBefore = before.EqualCells(screen, nullptr);

  Call(true, true, ice);
  Vterm after;
  after.Feed(Show(picture));
  std::string why;
  int equalAfter = after.EqualCells(screen, &why);
  EXPECT_EQ(equalAfter, kAllCells) << GetParam() << "\n" << why;
  std::cout << "cells equal | " << GetParam() << " | " << equalBefore << " | " << equalAfter << " | of "
            << kAllCells << "\n";
}

INSTANTIATE_TEST_SUITE_P(Corpus, VtCallerCorpus, ::testing::ValuesIn(fakes::CorpusPictureParams()));

// The picture display's own bytes around a picture, on both families: the
// caller's terminal is libvterm (a VT-style one, fed what a BBS terminal
// gets as well as the VT form) and the DOS screen (the local interpreter
// fed what the BBS terminal gets), 25 rows each.
class PictureOnBothFamilies : public doortest::PictureFixture {
 protected:
  void SetUp() override {
    PictureFixture::SetUp();
    Session.PagingOn = false;
    line = &UseLine();
    screen.SetWindow(1, 1, 80, 24);  // a call: the last row is the status line's
  }
  // The bytes the caller got for the picture, as this family.
  std::string Show(const std::string& picture, bool vt) {
    Session.VtCaller = vt;
    CallerStreamReset();
    line->TakeSent();
    keys.Answer("\r");
    ShowPicture(Put("PIC.ANS", picture), false);
    return line->TakeSent();
  }
  // The rows of each of the three screens after the bytes.
  template <class Check>
  void OnEveryScreen(const std::string& picture, Check check) {
    std::string bbs = Show(picture, false), vt = Show(picture, true);
    Vterm bbsOnVt, vtOnVt;
    bbsOnVt.Feed(bbs);
    vtOnVt.Feed(vt);
    check([&](int y) { return bbsOnVt.Row(y); }, "a VT terminal sent the BBS bytes");
    check([&](int y) { return vtOnVt.Row(y); }, "a VT terminal sent the VT form");
    plat::Screen dos;
    plat::Devices saved = plat::Dev();
    plat::Dev().screen = &dos;
    AnsiReset();
    AnsiLocalWrite(bbs);
    check([&](int y) { return dos.RowText(y); }, "a BBS terminal");
    plat::Dev() = saved;
  }
  fakes::FakeLine* line = nullptr;
};

// Text that wraps from column 80 of row 23 onto the help line's row: the
// help line is erased, row 23 of the picture stays.
TEST_F(PictureOnBothFamilies, TheHelpLineIsErasedNotThePictureRowAboveIt) {
  OnEveryScreen("\x1b[23;1H" + std::string(80, 'x') + "y", [](auto row, const char* where) {
    EXPECT_EQ(row(23), std::string(80, 'x')) << where;
    EXPECT_EQ(row(24), "y") << where;
  });
}

// A picture taller than the screen ends with its last line on row 24 of a
// 25-row terminal: the end prompt goes below it.
TEST_F(PictureOnBothFamilies, TheEndPromptCoversNoLineOfATallPicture) {
  std::string tall;
  for (int n = 1; n <= 30; ++n) tall += "line " + std::to_string(n) + "\r\n";
  OnEveryScreen(tall, [](auto row, const char* where) {
    EXPECT_EQ(row(24), "line 30") << where;
    EXPECT_EQ(row(25), "Press <Enter> to continue") << where;
  });
  // A client that told its window's height gets the prompt on its last row.
  Session.CallerRows = 40;
  EXPECT_NE(Show(tall, true).find("\x1b[40;1fPress <Enter> to continue"), std::string::npos);
}

// The modes a picture sets on the caller's terminal end with it; the
// bright backgrounds only once the prompt is answered, as the door's own.
TEST_F(PictureOnBothFamilies, APicturesModesAreSetBackAfterIt) {
  // Each mode as the door's bytes leave it: the last h or l sent.
  auto Modes = [](const std::string& sent) {
    std::map<std::string, char> last;
    for (size_t at = sent.find("\x1b[?"); at != std::string::npos; at = sent.find("\x1b[?", at + 1)) {
      size_t end = sent.find_first_of("hl", at);
      std::string list = sent.substr(at + 3, end - at - 3);
      for (size_t p = 0; p <= list.size();) {
        size_t semi = std::min(list.find(';', p), list.size());
        last[list.substr(p, semi - p)] = sent[end];
        p = semi + 1;
      }
    }
    return last;
  };
  std::string picture = "\x1b[?33h\x1b[?25lART\x1b[?1000;7h\x1b[?7l";
  std::string sent = Show(picture, false);
  std::map<std::string, char> after = Modes(sent);
  EXPECT_EQ(after["33"], 'l');
  EXPECT_EQ(after["25"], 'h');
  EXPECT_EQ(after["1000"], 'l');
  EXPECT_EQ(after["7"], 'h');
  EXPECT_LT(sent.find("Press <Enter>"), sent.rfind("\x1b[?33l")) << "the picture keeps its looks at the prompt";
  EXPECT_GT(sent.find("Press <Enter>"), sent.rfind("\x1b[?1000l")) << "no mouse reports at the prompt";
  // A mode the picture sets and clears itself, or sets as it stood, costs
  // nothing; neither does a picture without modes.
  for (std::string quiet : {"\x1b[?25lA\x1b[?25hB", "\x1b[?7hC", "plain"}) {
    sent = Show(quiet, false);
    ASSERT_NE(sent.find(quiet), std::string::npos) << quiet;
    EXPECT_EQ(sent.find("\x1b[?", sent.find(quiet) + quiet.size()), std::string::npos) << quiet;
  }
  // A scroll region ends with the picture, on both screens.
  sent = Show("\x1b[5;10rIN", false);
  EXPECT_NE(sent.find("IN\x1b[r"), std::string::npos);
  EXPECT_FALSE(AnsiScrollRegionSet());
}

}  // namespace
