// The local ANSI interpreter against a second, independent renderer:
// ansilove draws the picture file as a PNG; our console after the same
// bytes, written out as a .BIN (a character and an attribute byte per cell,
// 160 bytes a row, 25 rows), is drawn by the same program in the same font,
// and the two images must agree pixel for pixel. Only pictures that stay
// within 25 rows are compared: ansilove's canvas grows downwards where the
// console scrolls.
//
// Where ansilove and the PC's console part ways, and the rule each picture
// here keeps:
//  1. Line ends: ansilove ignores carriage return and takes line feed as a
//     new line at column 1; the console returns on CR and moves down on LF.
//     The pictures end their lines with CR LF, where both agree.
//  2. Tab, backspace, bell, form feed: ansilove draws their glyphs, the
//     console acts on them; SUB (26) ends ansilove's reading (the mark before
//     a SAUCE record). The pictures hold none of them and no SAUCE record
//     (the libvterm test covers tab, form feed and backspace).
//  3. Edges: both wrap at once after column 80, but at the bottom the console
//     scrolls, and cursor moves past row 25 or column 80 stop at the edge on
//     the console while ansilove goes on (off its canvas, or onto a new row).
//     The pictures never write the last cell of row 25 and move only within
//     the screen; moves up and left past row 1 or column 1 stop at the edge
//     in both, and the pictures use them.
//  4. ESC [ 2 J clears to the current background on the console and to
//     black in ansilove: the pictures clear only after ESC [ 0 m.
//  5. Blink: ansilove's .BIN reader shows the blink bit as a bright
//     background unless told otherwise, while its ANSI reader drops blink;
//     with -i (iCE colours) both show blink as the bright background, so
//     both images are made with -i and a wrong blink bit is seen as a wrong
//     background.
//  6. Music: ansilove draws a tune's letters; its copy of the picture has
//     every ESC [ M ... Ctrl-N taken out (the console plays it and draws
//     nothing).
//  7. ESC [ m resets the colours on the console (a missing number is 0);
//     ansilove leaves them as they were: its copy has ESC [ 0 m instead.
//     Bold and blink are switches on the console, but ansilove adds 8 to
//     the colour for every SGR 1 or 5, so a second one while the first is
//     still on wraps the colour round to a dark one: its copy leaves out an
//     SGR 1 or 5 that is already in force.
//     ansilove knows no "J" other than 2 and reads no "2" in "m"; the
//     pictures use SGR 0, 1, 5, 30..37 and 40..47 and the plain ESC [ 2 J.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "kit/ansi_local.h"
#include "kit/session.h"
#include "platform/devices.h"
#include "platform/speaker_open.h"
#include "tests/e2e/ansi_pictures.h"
#include "tests/fakes/fakes.h"
#include "tests/fakes/corpus.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kRows = 25, kCols = 80;
constexpr int kCellWidth = 8, kCellHeight = 16;  // ansilove's 80x25 font at 8 bits

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  const uint8_t* Pixel(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

Image ReadPng(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Image out;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    ADD_FAILURE() << path << ": " << image.message;
    return out;
  }
  image.format = PNG_FORMAT_RGB;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) {
    ADD_FAILURE() << path << ": " << image.message;
    out = {};
  }
  return out;
}

// ansilove with the arguments; its report goes to a log, not the test's output.
void Ansilove(std::vector<std::string> args, const fs::path& log) {
  args.insert(args.begin(), "ansilove");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid;
  int rc = posix_spawnp(&pid, "ansilove", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ASSERT_EQ(rc, 0) << "ansilove cannot be started";
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "ansilove failed, see " << log;
}

void WriteFile(const fs::path& path, std::string_view bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// ansilove's copy of a picture: without the tunes (rule 6), with ESC [ m
// spelled ESC [ 0 m and without a bold or blink that is already on
// (rule 7).
std::string AnsiloveCopy(std::string_view picture) {
  std::string out;
  bool bold = false, blink = false;
  size_t i = 0;
  while (i < picture.size()) {
    if (picture.substr(i, 2) == "\x1b[" && i + 2 < picture.size() &&
        (picture[i + 2] == 'M' || picture[i + 2] == 'N' || picture[i + 2] == '|')) {
      // A tune runs to its Ctrl-N, up to the next ESC, or to its bound.
      size_t end = picture.find_first_of("\x0e\x1b", i + 3);
      size_t kept = 0, j = i + 3;
      for (; j < picture.size() && j != end && kept + 3 < 255; ++j)
        if (picture[j] != '\r' && picture[j] != '\n') ++kept;
      i = j < picture.size() && j == end && picture[j] == '\x0e' ? j + 1 : j;
      continue;
    }
    size_t end = picture.substr(i, 2) == "\x1b[" ? picture.find_first_not_of("0123456789;", i + 2) : i;
    if (end == i || end == std::string_view::npos || picture[end] != 'm') {
      out += picture[i++];
      continue;
    }
    std::string_view params = picture.substr(i + 2, end - i - 2);
    std::string kept;
    size_t at = 0;
    do {
      size_t semi = std::min(params.find(';', at), params.size());
      std::string number(params.substr(at, semi - at));
      int n = number.empty() ? 0 : std::stoi(number);
      at = semi + 1;
      if ((n == 1 && bold) || (n == 5 && blink)) continue;
      if (n == 0) bold = blink = false;
      if (n == 1) bold = true;
      if (n == 5) blink = true;
      kept += (kept.empty() ? "" : ";") + std::to_string(n);
    } while (at <= params.size());
    if (!kept.empty()) out += "\x1b[" + kept + "m";
    i = end + 1;
  }
  return out;
}

// Pictures that keep the rules above. The generator follows the cursor only
// to keep its moves and its text inside the screen.
class SafePicture {
 public:
  explicit SafePicture(uint32_t seed) : rng_(seed) {}

  std::string Make(int tokens) {
    std::string out = "\x1b[0m";
    for (int t = 0; t < tokens; ++t) {
      int kind = Pick(0, 99);
      if (kind < 35) out += Text(Pick(1, 40));
      else if (kind < 40) out += Text(Pick(60, 200));  // over the right edge
      else if (kind < 58) out += Sgr();
      else if (kind < 66) out += LineEnd();
      else if (kind < 76) out += Place();
      else if (kind < 86) out += Step();
      else if (kind < 90) out += Save();
      else if (kind < 93) out += Restore();
      else if (kind < 95) out += Clear();
      else out += Tune();
    }
    return out;
  }

 private:
  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  static std::string Esc(const std::string& s) { return "\x1b[" + s; }
  // Cells from the top left, 0 based; the cursor may stand on the last one
  // but never write it (the console would scroll).
  int Index() const { return (row_ - 1) * kCols + (col_ - 1); }

  std::string Text(int length) {
    // CP437 glyphs, control glyphs without a meaning on either side included.
    static constexpr uint8_t kExtra[] = {1, 2, 3, 4, 5, 6, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
                                         28, 29, 30, 31, 127, 128, 155, 176, 177, 178, 179, 186, 196,
                                         201, 205, 219, 220, 221, 222, 223, 224, 254, 255};
    length = std::min(length, kRows * kCols - 1 - Index());
    std::string s;
    for (int i = 0; i < length; ++i) {
      s += Pick(0, 9) < 4 ? static_cast<char>(kExtra[Pick(0, sizeof kExtra - 1)]) : static_cast<char>(Pick(32, 126));
    }
    int at = Index() + length;
    row_ = at / kCols + 1;
    col_ = at % kCols + 1;
    return s;
  }

  std::string Sgr() {
    if (Pick(0, 9) == 0) return Esc("m");
    static constexpr int kOthers[] = {0, 1, 5};
    std::string s;
    int n = Pick(1, 3);
    for (int i = 0; i < n; ++i) {
      if (i) s += ';';
      int kind = Pick(0, 9);
      if (kind < 4) s += std::to_string(30 + Pick(0, 7));
      else if (kind < 7) s += std::to_string(40 + Pick(0, 7));
      else s += std::to_string(kOthers[Pick(0, 2)]);
    }
    return Esc(s + "m");
  }

  std::string LineEnd() {
    if (row_ == kRows) return "";
    ++row_;
    col_ = 1;
    return "\r\n";
  }

  std::string Place() {
    int r = Pick(1, kRows), c = Pick(1, kCols);
    switch (Pick(0, 4)) {
      case 0: row_ = 1, col_ = 1; return Esc("H");
      case 1: row_ = r, col_ = 1; return Esc(std::to_string(r) + "H");
      case 2: row_ = 1, col_ = c; return Esc(";" + std::to_string(c) + "H");
      case 3: row_ = r, col_ = c; return Esc(std::to_string(r) + ";" + std::to_string(c) + "f");
      default: row_ = r, col_ = c; return Esc(std::to_string(r) + ";" + std::to_string(c) + "H");
    }
  }

  std::string Count(int n) { return n == 1 && Pick(0, 3) == 0 ? "" : std::to_string(n); }

  std::string Step() {
    switch (Pick(0, 3)) {
      case 0: {  // up, past the top too
        int n = Pick(1, 30);
        row_ = std::max(1, row_ - n);
        return Esc(Count(n) + "A");
      }
      case 1: {  // left, past the edge too
        int n = Pick(1, 90);
        col_ = std::max(1, col_ - n);
        return Esc(Count(n) + "D");
      }
      case 2: {
        if (row_ == kRows) return "";
        int n = Pick(1, kRows - row_);
        row_ += n;
        return Esc(Count(n) + "B");
      }
      default: {
        if (col_ == kCols) return "";
        int n = Pick(1, kCols - col_);
        col_ += n;
        return Esc(Count(n) + "C");
      }
    }
  }

  std::string Save() {
    savedRow_ = row_, savedCol_ = col_;
    return Esc("s");
  }

  std::string Restore() {
    if (savedRow_ == 0) return "";
    row_ = savedRow_, col_ = savedCol_;
    return Esc("u");
  }

  std::string Clear() {
    row_ = 1, col_ = 1;
    return Esc("0m") + Esc("2J");
  }

  std::string Tune() {
    static const char* kTunes[] = {"MFT120O4C", "MBL8CDEFGAB>C", "MNT200O3C#D-E8.P16", "MLO5C2<B4"};
    return Esc(kTunes[Pick(0, 3)]) + "\x0e";
  }

  std::mt19937 rng_;
  int row_ = 1, col_ = 1;
  int savedRow_ = 0, savedCol_ = 0;
};

class AnsiloveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = plat::Dev();
    plat::Dev().screen = &screen_;
    plat::Dev().clock = &clock_;
    plat::SetSpeaker(&speaker_);
    DoorSessionClear();
    AnsiReset();
    char pattern[] = "/tmp/luma-ansilove-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    plat::SetSpeaker(nullptr);
    plat::Dev() = saved_;
    if (!HasFailure()) fs::remove_all(dir_);
  }

  // Our console after the picture as ansilove's .BIN.
  std::string ScreenAsBin() const {
    std::string bin;
    for (int y = 1; y <= kRows; ++y) {
      for (int x = 1; x <= kCols; ++x) {
        bin += static_cast<char>(screen_.At(x, y).ch);
        bin += static_cast<char>(screen_.At(x, y).attr);
      }
    }
    return bin;
  }

  // Draws the picture both ways; returns the number of cells whose pixels
  // differ (the first few are reported). Failed pictures keep their files.
  int Compare(const std::string& picture, const std::string& name) {
    for (unsigned char c : picture) AnsiLocalChar(c);
    // ansilove picks its reader by the extension, in lower case.
    fs::path ans = dir_ / (name + ".ans"), bin = dir_ / (name + ".bin");
    fs::path ansPng = dir_ / (name + ".ans.png"), binPng = dir_ / (name + ".bin.png");
    WriteFile(ans, AnsiloveCopy(picture));
    WriteFile(bin, ScreenAsBin());
    Ansilove({"-i", "-o", ansPng, ans}, dir_ / (name + ".ans.log"));
    Ansilove({"-i", "-c", "80", "-o", binPng, bin}, dir_ / (name + ".bin.log"));
    Image theirs = ReadPng(ansPng), ours = ReadPng(binPng);
    EXPECT_EQ(ours.width, kCols * kCellWidth);
    EXPECT_EQ(ours.height, kRows * kCellHeight);
    EXPECT_EQ(theirs.width, ours.width) << name;
    EXPECT_LE(theirs.height, ours.height) << name << ": the picture must stay within 25 rows";
    if (theirs.width != ours.width || theirs.height > ours.height || ours.height == 0) return -1;
    // ansilove's canvas ends after the last row the picture wrote; below it
    // our rows must be as empty (black) as its missing ones.
    const uint8_t black[3] = {0, 0, 0};
    int differ = 0;
    for (int row = 0; row < kRows; ++row) {
      for (int col = 0; col < kCols; ++col) {
        bool same = true;
        for (int y = row * kCellHeight; same && y < (row + 1) * kCellHeight; ++y) {
          for (int x = col * kCellWidth; same && x < (col + 1) * kCellWidth; ++x) {
            const uint8_t* want = y < theirs.height ? theirs.Pixel(x, y) : black;
            same = std::equal(want, want + 3, ours.Pixel(x, y));
          }
        }
        if (!same && ++differ <= 5) {
          const plat::Cell& c = screen_.At(col + 1, row + 1);
          ADD_FAILURE() << name << " row " << row + 1 << " col " << col + 1 << ": ours char " << int(c.ch)
                        << " attr 0x" << std::hex << int(c.attr) << std::dec
                        << (row * kCellHeight < theirs.height ? "" : ", below ansilove's last row") << " (files in "
                        << dir_ << ")";
        }
      }
    }
    return differ;
  }

  plat::Screen screen_;
  fakes::FakeClock clock_;
  fakes::RecordingSpeaker speaker_{clock_};
  fs::path dir_;

 private:
  plat::Devices saved_{};
};

TEST_F(AnsiloveTest, ColourBars) { EXPECT_EQ(Compare(pictures::ColourBars(), "BARS"), 0); }

// A line of 80 ends with its wrap: the CR LF after it starts the row below
// the next one, on the console and in ansilove alike.
TEST_F(AnsiloveTest, FullRowThenLineEnd) {
  std::string picture = "\x1b[0m" + std::string(80, '=') + "\r\nnext\r\n" + std::string(79, '-') + "|\r\nlast";
  EXPECT_EQ(Compare(picture, "FULLROW"), 0);
  EXPECT_EQ(screen_.RowText(3), "next");
  EXPECT_EQ(screen_.RowText(6), "last");
}

class AnsiloveGenerated : public AnsiloveTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(AnsiloveGenerated, SamePixels) {
  std::string picture = SafePicture(GetParam()).Make(300);
  EXPECT_EQ(Compare(picture, "SEED" + std::to_string(GetParam())), 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, AnsiloveGenerated, ::testing::Range<uint32_t>(1, 31));

// The demo gallery's own pictures, read where they lie.
class AnsiloveDemo : public AnsiloveTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(AnsiloveDemo, SamePixels) {
  fs::path path = fs::path(LUMA_SOURCE_DIR) / "demo" / "ART" / GetParam();
  ASSERT_TRUE(fs::exists(path)) << path;
  EXPECT_EQ(Compare(ReadFile(path), path.stem().string()), 0);
}

INSTANTIATE_TEST_SUITE_P(Gallery, AnsiloveDemo,
                         ::testing::Values("COLOR/COLORS.ANS", "COLOR/VALLEY.ANS", "COLOR/PLASMA01.ANS",
                                           "COLOR/PLASMA12.ANS", "COLOR/PLASMA24.ANS", "MOTION/BOUNCE.ANS",
                                           "MOTION/SPINNER.ANS", "MOTION/TUNE.ANS", "ASCII/MOUNTAIN.ASC",
                                           "ASCII/DISC.ASC"));

// ---------------------------------------------------------------------------
// Real art from the shared corpus, read where it lies. ansilove draws each
// whole file; our console shows 25 rows of it. The comparison takes the 25
// rows of ansilove's canvas that stand on our screen at the end, and every
// cell that differs must be explained by a place where ansilove is known to
// part from a DOS screen. Those places, as oracle rules found in the file:
//  canvas   ansilove's canvas never scrolls: a cursor placed or moved up after
//           our screen has scrolled lands on another canvas row; a cursor
//           moved down past row 25 or right past column 80 goes on there
//           (the console stops at the edge).
//  clear    ESC [ 2 J: ansilove forgets the canvas and starts again on black
//           at its top; the console clears to the current background (the
//           rows compared start again with ansilove's).
//  lineend  a line feed without a carriage return (or a lone CR): ansilove
//           takes LF as a new line at column 1 and ignores CR; the console
//           moves down on LF and returns on CR.
//  tab      ansilove moves eight columns; the console writes blanks to the
//           next stop (columns 9, 17, ...).
//  erase    ESC [ K, ESC [ 0/1 J and Insert/Delete Line: ansilove does none.
//  unknown  a sequence ansilove does not know (reports, modes, margins,
//           ESC [ 7 M): it looks up to 14 bytes ahead for a final it knows
//           and may take text for the sequence, or draws the ESC's "[".
//  glyph    backspace, bell, form feed and an ESC without "[": ansilove draws
//           their glyphs.
//  bottom   the picture ends by filling the bottom row to column 80: the
//           console wraps at once, scrolls, and fills the new bottom row in
//           the current colours; ansilove's canvas gets that row only with
//           the next character.
// Tunes are taken out of ansilove's copy as for our own pictures (rule 6
// above): it would draw their letters. The two images are made with -i
// (rule 5), and ansilove reads up to the first Ctrl-Z, where every corpus
// file's picture ends (its SAUCE block, padding or the file's end follow).

fs::path CorpusArt() { return fakes::CorpusPath("art"); }

struct Rules {
  std::map<std::string, int> found;  // rule -> times it applies
  std::string Names() const {
    std::string out;
    for (const auto& [name, n] : found) out += (out.empty() ? "" : ", ") + name;
    return out.empty() ? "-" : out;
  }
};

// The oracle rules the file's bytes call for (before its first Ctrl-Z).
void ScanRules(std::string_view pic, Rules& rules) {
  static const std::string kKnown = "HfABCDsuJmphlKt";
  for (size_t i = 0; i < pic.size(); ++i) {
    uint8_t c = pic[i];
    if (c == '\n' && (i == 0 || pic[i - 1] != '\r')) ++rules.found["lineend"];
    if (c == '\r' && (i + 1 >= pic.size() || pic[i + 1] != '\n')) ++rules.found["lineend"];
    if (c == '\t') ++rules.found["tab"];
    if (c == 8 || c == 7 || c == 12) ++rules.found["glyph"];
    if (c != 27) continue;
    if (i + 1 >= pic.size() || pic[i + 1] != '[') {
      ++rules.found["glyph"];
      continue;
    }
    size_t j = i + 2;
    if (j < pic.size() && (pic[j] == 'M' || pic[j] == 'N' || pic[j] == '|')) continue;  // a tune
    while (j < pic.size() && static_cast<uint8_t>(pic[j]) >= 0x20 && static_cast<uint8_t>(pic[j]) <= 0x3F) ++j;
    if (j >= pic.size()) break;
    std::string_view params = pic.substr(i + 2, j - i - 2);
    char final = pic[j];
    if (final == 'K' || final == 'L' || final == 'M' || (final == 'J' && params != "2")) ++rules.found["erase"];
    if (final == 'J' && params == "2") ++rules.found["clear"];
    if (kKnown.find(final) == std::string::npos || (!params.empty() && (params[0] < '0' || params[0] > ';')))
      ++rules.found["unknown"];
  }
}

class AnsiloveCorpus : public AnsiloveTest {
 protected:
  struct Result {
    int equal = -1;
    Rules rules;
    std::string note;
  };

  // Our console after the picture, and the canvas row our top row shows.
  Result Run(const fs::path& file) {
    Result r;
    std::string bytes = ReadFile(file);
    std::string pic = bytes.substr(0, bytes.find('\x1a'));
    ScanRules(pic, r.rules);
    // A fresh screen in the normal colour, as a picture starts in the door.
    AnsiReset();
    screen_.SetWindow(1, 1, kCols, kRows);
    screen_.SetAttr(0x07);
    screen_.ClrScr();
    int top = 0;  // canvas row of our row 1
    bool freshBottom = false;  // the last scroll came from a wrap, nothing written since
    for (unsigned char c : pic) {
      int x0 = screen_.WhereX(), y0 = screen_.WhereY();
      bool before = AnsiInSequence();
      AnsiLocalChar(c);
      int x1 = screen_.WhereX(), y1 = screen_.WhereY();
      bool wrapped = !before && x1 < x0 && c != 8 && c != '\r' && c != '\n';
      if (y0 == kRows && y1 == kRows && !before && (c == '\n' || wrapped)) ++top;
      if (y1 == kRows) freshBottom = wrapped && y0 == kRows ? true : (freshBottom && x1 == x0 && y0 == y1);
      if (before && !AnsiInSequence() && (c == 'J' || c == 'H' || c == 'f' || c == 'A' || c == 'B' || c == 'C')) {
        if (c == 'J' && screen_.WhereX() == 1 && screen_.WhereY() == 1) top = 0;
        else if (top > 0 && c != 'C') ++r.rules.found["canvas"];
      }
      if (c == 12) top = 0;
    }
    if (freshBottom) ++r.rules.found["bottom"];
    std::string name = file.stem().string();
    fs::path ans = dir_ / (name + ".ans"), bin = dir_ / (name + ".bin");
    fs::path ansPng = dir_ / (name + ".ans.png"), binPng = dir_ / (name + ".bin.png");
    WriteFile(ans, AnsiloveCopy(pic));
    WriteFile(bin, ScreenAsBin());
    Ansilove({"-i", "-o", ansPng, ans}, dir_ / (name + ".ans.log"));
    Ansilove({"-i", "-c", "80", "-o", binPng, bin}, dir_ / (name + ".bin.log"));
    Image theirs = ReadPng(ansPng), ours = ReadPng(binPng);
    if (ours.width != kCols * kCellWidth || theirs.width != ours.width) {
      r.note = "images of different widths";
      return r;
    }
    const uint8_t black[3] = {0, 0, 0};
    r.equal = 0;
    for (int row = 0; row < kRows; ++row) {
      for (int col = 0; col < kCols; ++col) {
        bool same = true;
        for (int y = 0; same && y < kCellHeight; ++y) {
          int ty = (top + row) * kCellHeight + y;
          for (int x = col * kCellWidth; same && x < (col + 1) * kCellWidth; ++x) {
            const uint8_t* want = ty < theirs.height ? theirs.Pixel(x, ty) : black;
            same = std::equal(want, want + 3, ours.Pixel(x, row * kCellHeight + y));
          }
        }
        r.equal += same;
      }
    }
    return r;
  }
};

TEST_F(AnsiloveCorpus, EveryPictureEqualOrExplained) {
  fs::path art = CorpusArt();
  if (art.empty()) GTEST_SKIP() << "no corpus: set LUMADEX_CORPUS or put it at ../shared/corpus";
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(art))
    if (e.is_regular_file() && e.path().filename() != "INDEX.md") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  std::ostringstream table;
  table << "| file | equal cells | oracle rules in the file |\n|---|---:|---|\n";
  for (const auto& f : files) {
    Result r = Run(f);
    std::string rel = fs::relative(f, art).string();
    char share[32];
    std::snprintf(share, sizeof share, "%.1f%%", r.equal * 100.0 / (kRows * kCols));
    table << "| " << rel << " | " << (r.equal < 0 ? r.note : share) << " | " << r.rules.Names() << " |\n";
    ASSERT_GE(r.equal, 0) << rel << ": " << r.note;
    if (r.equal < kRows * kCols) {
      EXPECT_FALSE(r.rules.found.empty()) << rel << ": " << kRows * kCols - r.equal
                                          << " cells differ and no oracle rule explains them";
    }
  }
  std::printf("%s", table.str().c_str());
  if (const char* out = std::getenv("LUMADEX_CORPUS_TABLE")) WriteFile(out, table.str());
}

}  // namespace
