#include "kit/local_copy_thread.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "kit/ansi_local.h"
#include "kit/session.h"
#include "tests/e2e/ansi_pictures.h"
#include "tests/fakes/fakes.h"

namespace {

// What a stream leaves behind: every cell, the cursor and colour, the
// tunes played, the bells rung, and the parser's state after each piece.
struct Drawn {
  std::vector<plat::Cell> cells;
  int x = 0, y = 0;
  uint8_t attr = 0;
  std::vector<int> tones;
  int beeps = 0;
  std::vector<bool> inSequence;
  // Tones sounded by the end of each call: a tune plays before the call
  // returns, never later on the other thread.
  std::vector<size_t> tonesByThen;
};

void ExpectSame(const Drawn& beside, const Drawn& here, const std::string& what) {
  EXPECT_TRUE(beside.cells == here.cells) << what;
  EXPECT_EQ(std::make_pair(beside.x, beside.y), std::make_pair(here.x, here.y)) << what;
  EXPECT_EQ(beside.attr, here.attr) << what;
  EXPECT_EQ(beside.tones, here.tones) << what;
  EXPECT_EQ(beside.beeps, here.beeps) << what;
  EXPECT_EQ(beside.inSequence, here.inSequence) << what;
  EXPECT_EQ(beside.tonesByThen, here.tonesByThen) << what;
}

class DrawnBesideTest : public fakes::KitTest {
 protected:
  Drawn Draw(const std::string& stream, size_t piece, bool beside) {
    AnsiReset();
    screen.SetAttr(0x07);
    screen.ClrScr();
    speaker.tones.clear();
    display.beeps = 0;
    Drawn d;
    for (size_t pos = 0; pos < stream.size(); pos += piece) {
      std::string_view p = std::string_view(stream).substr(pos, piece);
      if (beside) AnsiLocalWriteBeside(p);
      else AnsiLocalWrite(p);
      d.inSequence.push_back(AnsiInSequence());
      d.tonesByThen.push_back(speaker.tones.size());
    }
    for (int y = 1; y <= 25; ++y)
      for (int x = 1; x <= 80; ++x) d.cells.push_back(screen.At(x, y));
    d.x = screen.WhereX();
    d.y = screen.WhereY();
    d.attr = screen.Attr();
    for (const fakes::Tone& t : speaker.tones) d.tones.push_back(t.hz);
    d.beeps = display.beeps;
    return d;
  }
};

// Pictures in pieces drawn beside the line leave exactly what drawing them
// in place leaves, tunes and bells in their places: generated pictures,
// and pieces cut inside a sequence or right before a tune's introducer.
TEST_F(DrawnBesideTest, SameAsDrawnInPlace) {
  const std::string pad(511, '\xdb');
  const std::vector<std::pair<std::string, size_t>> cases = {
      {pad + "\x1b" + "[MFT200O4C\x0e" + pad + "\x1b[5;5HX", 512},    // ESC | [M...
      {pad.substr(1) + "\x1b[" + "MFC\x0e" + pad + "Y", 512},         // ESC [ | M...
      {pad + "\x1b" + "[1;33m" + pad + "\x1b[sZ\x1b[u", 512},         // a sequence cut
      {pad + "\a" + pad + "\x1b[2J" + pad, 600},                      // a bell
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto& [stream, piece] = cases[i];
    ExpectSame(Draw(stream, piece, true), Draw(stream, piece, false), "case " + std::to_string(i));
  }
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    std::string stream = pictures::Generate(seed, {.tokens = 600, .tunes = seed % 2 == 0});
    for (size_t piece : {512u, 777u, 4096u})
      ExpectSame(Draw(stream, piece, true), Draw(stream, piece, false),
                 "seed " + std::to_string(seed) + ", pieces of " + std::to_string(piece));
  }
}

// What the drawing thread was given, in order (it alone appends).
std::string collected;
void Collect(std::string_view bytes) { collected.append(bytes); }

// Megabytes handed over while the thread is busy wait in many pieces, and
// the next picture's pieces use their memory again: every byte arrives
// once, in its order, both times.
TEST_F(DrawnBesideTest, LongPicturesHandedOverWhileTheThreadIsBusy) {
  std::string stream;
  for (int i = 0; stream.size() < 1500 * 1000; ++i) stream += "piece " + std::to_string(i) + ";";
  for (int round = 1; round <= 2; ++round) {
    collected.clear();
    std::atomic<bool> go{false};
    LocalCopyHand(std::string_view(stream).substr(0, 100), &Collect);
    LocalCopyChange([&go] {
      while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    for (size_t pos = 100; pos < stream.size(); pos += 20000)
      LocalCopyHand(std::string_view(stream).substr(pos, 20000), &Collect);
    go = true;
    LocalCopyCatchUp();
    EXPECT_TRUE(collected == stream) << "round " << round << ": " << collected.size() << " of " << stream.size()
                                     << " bytes";
  }
}

// A long run without a tune goes to the thread; a tune plays before the
// call returns, as it holds the caller's line while it plays.
TEST_F(DrawnBesideTest, TunesPlayHereAndTheRestBeside) {
  if (!LocalCopyThreadUseful()) GTEST_SKIP() << "one processor: everything is drawn in place";
  AnsiReset();
  AnsiLocalWriteBeside(std::string(600, 'a'));
  EXPECT_TRUE(LocalCopyBehind());
  EXPECT_EQ(screen.RowText(1).substr(0, 3), "aaa");  // looking waits for the drawing
  EXPECT_FALSE(LocalCopyBehind());
  AnsiLocalWriteBeside(std::string(600, 'b') + "\x1b[MFC\x0e");
  EXPECT_FALSE(LocalCopyBehind());
  EXPECT_FALSE(speaker.tones.empty());
}

}  // namespace
