/*
 * Builds ANSI pictures as byte strings. Generate strings together weighted random pieces, and Gen
 * makes each piece from one seeded engine whose state moves on with every draw, so adding or
 * reordering a draw changes the rest of the picture for that seed. The three other builders return
 * fixed strings laid out for 25 rows of 80 columns.
 */
#include "tests/e2e/ansi_pictures.h"

#include <random>

namespace pictures {
namespace {

const std::string kEsc = "\x1b[";

// CP437: shades, blocks, single and double lines, bullets, suits.
constexpr uint8_t kGlyphs[] = {176, 177, 178, 219, 220, 221, 222, 223, 254, 250, 249, 196,
                               205, 179, 186, 218, 191, 192, 217, 201, 187, 200, 188, 3,
                               4,   5,   6,   1,   2,   130, 132, 148, 225, 227, 171, 174};

class Gen {
 public:
  explicit Gen(uint32_t seed) : rng_(seed) {}
  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool Chance(int percent) { return Pick(1, 100) <= percent; }

  std::string Text(int length) {
    std::string s;
    for (int i = 0; i < length; ++i) {
      // The table holds neither ESC nor Ctrl-N, so text can't start a sequence or end a tune.
      if (Chance(40)) s += static_cast<char>(kGlyphs[Pick(0, sizeof kGlyphs - 1)]);
      else s += static_cast<char>(Pick(32, 126));
    }
    return s;
  }

  std::string Sgr() {
    // 4 and 22 are numbers the vterm test's filter drops, and that test expects each seed to hit
    // this rule.
    static const int kOthers[] = {0, 1, 5, 4, 7, 22};
    std::string s = kEsc;
    int n = Pick(1, 3);
    for (int i = 0; i < n; ++i) {
      if (i) s += ';';
      int kind = Pick(0, 9);
      if (kind < 4) s += std::to_string(30 + Pick(0, 7));
      else if (kind < 7) s += std::to_string(40 + Pick(0, 7));
      else s += std::to_string(kOthers[Pick(0, 5)]);
    }
    // One in ten becomes an erase such as ESC [ 0 J; 2 is never among the numbers.
    return s + (Chance(90) ? "m" : "J");
  }

  std::string Move() {
    switch (Pick(0, 6)) {
      case 0: return kEsc + Number(30) + "A";
      case 1: return kEsc + Number(30) + "B";
      case 2: return kEsc + Number(90) + "C";
      case 3: return kEsc + Number(90) + "D";
      // Rows up to 28 and columns up to 85 also aim past the screen's edge.
      case 4: return kEsc + Number(28) + ";" + Number(85) + "H";
      case 5: return kEsc + Number(28) + ";" + Number(85) + "f";
      default: return kEsc + "H";
    }
  }
  std::string Number(int max) { return Chance(15) ? "" : std::to_string(Pick(0, max)); }

  std::string Tune() {
    // Each tune begins with M, the byte after ESC [ by which the filter knows a tune.
    static const char* kTunes[] = {"MFT120O4C", "MBL8CDEFGAB>C", "MNT200O3C#D-E8.P16",
                                   "MSN49N0L16GG", "MLO5C2<B4"};
    return kEsc + kTunes[Pick(0, 4)] + "\x0e";
  }

 private:
  std::mt19937 rng_;
};

}  // namespace

std::string Generate(uint32_t seed, Options options) {
  Gen g(seed);
  std::string out = kEsc + "0m";
  for (int t = 0; t < options.tokens; ++t) {
    // Bands of 100: below 35 is text, 35 to 52 is Sgr, and so on. Without tunes, 94 to 96 fall to
    // the last branch, which then gets 6 in 100 instead of 3.
    int kind = g.Pick(0, 99);
    if (kind < 35) out += g.Text(g.Pick(1, 30));
    else if (kind < 53) out += g.Sgr();
    else if (kind < 68) out += g.Move();
    else if (kind < 76) out += g.Chance(70) ? "\r\n" : (g.Chance(50) ? "\n" : "\r");
    else if (kind < 80) out += kEsc + "s";
    else if (kind < 84) out += kEsc + "u";
    else if (kind < 87) out += "\t";
    else if (kind < 89) out += "\b";
    else if (kind < 92) out += g.Text(g.Pick(60, 200));  // runs over the right edge
    else if (kind < 94) out += g.Chance(50) ? kEsc + "2J" : "\x0c";
    else if (kind < 97 && options.tunes) out += g.Tune();
    else out += kEsc + "25;1H" + g.Text(g.Pick(70, 170));  // scrolls at the bottom
  }
  return out;
}

std::string ColourBars() {
  std::string out = kEsc + "0m" + kEsc + "2J";
  for (int bg = 0; bg < 8; ++bg) {
    // 8 colours, 2 intensities and 5 glyphs fill exactly 80 columns, so "blink" lands on the next
    // row.
    for (int fg = 0; fg < 8; ++fg)
      for (int bold = 0; bold < 2; ++bold)
        out += kEsc + (bold ? "1;" : "0;") + std::to_string(30 + fg) + ";" + std::to_string(40 + bg) + "m" +
               "\xdb\xb2\xb1\xb0\xfe";
    out += kEsc + "5m" + "blink" + kEsc + "0m\r\n";
  }
  return out;
}

std::string FramedBox() {
  std::string out = kEsc + "0;1;36;44m" + kEsc + "2J" + kEsc + "5;10H\xc9" + std::string(58, '\xcd') + "\xbb";
  // The left edge is column 10; the cursor then stands at 11, and 58 to the right is 69, under the
  // top corner.
  for (int row = 6; row < 15; ++row)
    out += kEsc + std::to_string(row) + ";10H\xba" + kEsc + "58C\xba";
  out += kEsc + "15;10H\xc8" + std::string(58, '\xcd') + "\xbc";
  // The restore returns to row 8, column 20, so "!" replaces the S of "Saved here".
  out += kEsc + "8;20H" + kEsc + "s" + kEsc + "33mSaved here" + kEsc + "11;30H" + kEsc + "0mthen" + kEsc +
         "u" + kEsc + "1;32m!";
  return out;
}

std::string WrapAtTheBottom() {
  std::string out = kEsc + "0m" + kEsc + "2J";
  // Rows run from B to Z; the last Z fills the bottom right cell and scrolls the B row away.
  for (int row = 1; row <= 25; ++row) out += std::string(80, static_cast<char>('A' + row % 26));
  out += kEsc + "31mafter" + kEsc + "24;80Hx" + kEsc + "s" + kEsc + "1;1H" + kEsc + "uy\r\nz";
  return out;
}

}  // namespace pictures
