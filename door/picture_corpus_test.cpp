// Real pictures (the shared corpus, read in place) through the picture
// display to a caller: sent in runs, they reach the caller as the very
// bytes they reach it with one character at a time, and the local screen
// ends the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "door/door_state.h"
#include "door/picture.h"
#include "door/picture_test_fixture.h"
#include "kit/ansi_local.h"
#include "kit/session.h"
#include "tests/fakes/corpus.h"

namespace {

namespace fs = std::filesystem;

struct Shown {
  std::string sent;
  std::vector<std::string> rows;
  int x = 0, y = 0;
  uint8_t attr = 0;
};

class PictureCorpusTest : public doortest::PictureFixture {
 protected:
  void SetUp() override {
    PictureFixture::SetUp();
    Session.PagingOn = false;
    Session.StatusLineOn = false;
    // No pause between characters: the picture goes out in runs.
    PictureBaud = 0;
  }

  // One view of the picture by a caller whose line takes at most `most`
  // characters at once (1: every character is a run of its own).
  Shown View(const fs::path& picture, size_t most) {
    AnsiReset();
    screen.SetWindow(1, 1, 80, 25);
    screen.ClrScr();
    fakes::FakeLine& l = UseLine();
    l.transmitBuffer = most;
    screen.SetWindow(1, 1, 80, 24);
    keys.Answer("\r");
    ShowPicture(picture.string(), false);
    Shown s;
    s.sent = l.Sent();
    for (int row = 1; row <= 25; ++row) s.rows.push_back(Row(row));
    s.x = screen.WhereX();
    s.y = screen.WhereY();
    s.attr = screen.Attr();
    return s;
  }
};

TEST_F(PictureCorpusTest, RunsGiveTheCallerTheBytesOfOneCharacterAtATime) {
  fs::path art = fakes::CorpusPath("art");
  if (art.empty()) GTEST_SKIP() << "no corpus of real art on this machine";
  std::vector<fs::path> pictures;
  for (const auto& e : fs::recursive_directory_iterator(art))
    if (e.is_regular_file() && e.path().filename() != "INDEX.md") pictures.push_back(e.path());
  std::sort(pictures.begin(), pictures.end());
  ASSERT_GE(pictures.size(), 40u) << art;
  int erased = 0;
  for (const fs::path& picture : pictures) {
    Shown one = View(picture, 1);
    Shown runs = View(picture, fakes::FakeLine::kTransmitBuffer);
    ASSERT_EQ(runs.sent.size(), one.sent.size()) << picture;
    if (runs.sent != one.sent) {
      size_t at = std::mismatch(runs.sent.begin(), runs.sent.end(), one.sent.begin()).first - runs.sent.begin();
      ADD_FAILURE() << picture << ": the caller's bytes differ from byte " << at << " on";
    }
    EXPECT_EQ(runs.rows, one.rows) << picture;
    EXPECT_EQ(runs.x, one.x) << picture;
    EXPECT_EQ(runs.y, one.y) << picture;
    EXPECT_EQ(runs.attr, one.attr) << picture;
    if (one.sent.find("\x1b[2K") != std::string::npos) ++erased;
  }
  // Most real pictures are taller than the screen: the help line's erase
  // was among the bytes compared.
  EXPECT_GE(erased, 20);
}

}  // namespace
