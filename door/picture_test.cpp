#include "door/picture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/types.h>
#include <sys/stat.h>
#include <unistd.h>

#include "door/door_state.h"
#include "door/line_pace.h"
#include "door/picture_test_fixture.h"
#include "door/sauce_screen.h"
#include "door/sauce_test_record.h"
#include "kit/ansi_local.h"
#include "kit/fossil.h"
#include "kit/local_copy_thread.h"
#include "kit/output.h"
#include "kit/session.h"
#include "kit/session_log.h"
#include "platform/files/exit_chain.h"
#include "tests/fakes/fakes.h"
#include "tests/fakes/timed_fakes.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kHelp = "<S>lower, <F>aster, Press any other key to stop screen";
constexpr std::string_view kStop = "[R]edisplay Screen, [Q]uit Current Screen:";
constexpr std::string_view kStopSlide = "[R]edisplay Screen, [Q]uit Current Screen, [A]bort Slide Show:";
constexpr std::string_view kEnd = "Press <Enter> to continue";
constexpr std::string_view kEndSlide = "Press <Enter> to continue, [A]bort Slide Show";

size_t Count(const std::string& hay, std::string_view needle) {
  size_t n = 0;
  for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
  return n;
}

class PictureTest : public doortest::PictureFixture {
 protected:
  void SetUp() override {
    PictureFixture::SetUp();
    Session.PagingOn = false;
    Session.StatusLineOn = false;
    PictureBaud = -1;
  }
  // The clock's time when the end prompt first stands on the last row.
  std::function<bool()> AtEndPrompt(int row, int64_t& at) {
    return [this, row, &at] {
      if (Row(row).rfind(kEnd, 0) != 0) return false;
      if (at < 0) at = clock.MonotonicMs();
      return true;
    };
  }

};

TEST_F(PictureTest, EmptyFileShowsHelpLineThenEndPrompt) {
  std::string path = Put("EMPTY.ANS", "");
  fakes::FakeLine& l = UseLine();
  keys.Answer("x");
  EXPECT_EQ(ShowPicture(path, false), 'X');
  std::string sent = l.Sent();
  size_t help = sent.find(kHelp), end = sent.find(kEnd);
  ASSERT_NE(help, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  EXPECT_LT(help, end);
  EXPECT_EQ(sent.substr(0, 4), "\x1b[2J");
  EXPECT_EQ(Row(24), kEnd);
}

// A picture taller than the screen whose rows skip their first columns
// (ESC [ n C) over a scroll: the help line would be carried up into it and
// show through the skipped cells, on the caller's screen as well. The
// caller's screen is the local interpreter fed the bytes the caller got.
TEST_F(PictureTest, HelpLineNeverStaysInsideATallPicture) {
  std::string art;
  for (int row = 1; row <= 30; ++row) art += "\x1b[60C|" + std::to_string(row) + "\r\n";
  art += "\x1b[1;1H\x1b[30Ctop";
  std::string path = Put("TALL.ANS", art);
  auto NoHelpText = [&](const std::string& where) {
    for (int row = 1; row <= 25; ++row) {
      for (std::string_view piece : {"lower", "aster", "any other", "stop screen"})
        EXPECT_EQ(Row(row).find(piece), std::string::npos) << where << " row " << row << ": " << Row(row);
    }
  };
  for (bool local : {true, false}) {
    fakes::FakeLine& l = UseLine();
    Session.LocalMode = local;
    int last = local ? 25 : 24;
    screen.SetWindow(1, 1, 80, last);  // as the door sets it up
    keys.Answer("\r");
    ASSERT_EQ(ShowPicture(path, false), '\r');
    EXPECT_EQ(Row(last - 1), std::string(60, ' ') + "|30") << "the picture scrolled";
    EXPECT_EQ(Row(1).find("top"), 30u);
    NoHelpText(local ? "local mode" : "the sysop's screen");
    if (local) continue;
    std::string sent = l.Sent();
    ASSERT_NE(sent.find(kHelp), std::string::npos) << "the help line is shown first";
    screen.ClrScr();
    AnsiReset();
    for (unsigned char c : sent) AnsiLocalChar(c);
    EXPECT_EQ(Row(23), std::string(60, ' ') + "|30");
    NoHelpText("the caller's screen");
  }
}

// A picture that ends above the help line leaves it standing.
TEST_F(PictureTest, HelpLineStaysUnderAShortPicture) {
  std::string path = Put("SHORT.ANS", "\x1b[5;1Hshort\r\n\x1b[23;70Hend");
  fakes::FakeLine& l = UseLine();
  keys.Answer("x");
  ShowPicture(path, false);
  std::string sent = l.Sent();
  EXPECT_NE(sent.find(kHelp), std::string::npos);
  EXPECT_EQ(sent.find("\x1b[2K"), std::string::npos) << "nothing erased the help line";
}

TEST_F(PictureTest, PictureRunsToTheEndPrompt) {
  struct {
    bool slideShow;
    std::string answer;
    uint8_t result;
    std::string_view prompt;
  } cases[] = {
      {false, "\r", '\r', kEnd},
      {false, "a", 'A', kEnd},
      {true, "a", 'A', kEndSlide},
      {true, "n", 'N', kEndSlide},
  };
  std::string path = Put("SUN.ANS", "\x1b[1;33mSUN\r\n\x1b[0;34mSEA");
  for (const auto& c : cases) {
    keys.Answer(c.answer);
    EXPECT_EQ(ShowPicture(path, c.slideShow), c.result);
    EXPECT_EQ(Row(1), "SUN");
    EXPECT_EQ(Row(2), "SEA");
    EXPECT_EQ(screen.At(1, 1).attr, 0x0E);
    EXPECT_EQ(Row(25), c.prompt);
    // The end prompt is left in the normal colour, the cursor at the top.
    EXPECT_EQ(screen.At(1, 25).attr & 0x0F, 7);
    EXPECT_EQ(screen.WhereY(), 1);
    EXPECT_TRUE(keys.Empty());
  }
}

TEST_F(PictureTest, KeyDuringThePictureStopsItAtThePrompt) {
  struct {
    bool slideShow;
    std::string answer;
    uint8_t result;
    std::string_view prompt;
  } cases[] = {
      {false, "q", 'Q', kStop},
      {false, "a", 'Q', kStop},  // no slide show: A acts like Q
      {false, "x", 'Q', kStop},
      {true, "q", 'Q', kStopSlide},
      {true, "A", 'A', kStopSlide},
  };
  std::string path = Put("LONG.ANS", std::string(3000, '#'));
  for (const auto& c : cases) {
    fakes::FakeLine& l = UseLine();
    keys.Type("x");
    keys.Answer(c.answer);
    EXPECT_EQ(ShowPicture(path, c.slideShow), c.result);
    EXPECT_EQ(Row(24), c.prompt);
    std::string sent = l.Sent();
    // The key came after the first character; no end prompt follows.
    EXPECT_EQ(Count(sent, "#"), 1u);
    EXPECT_EQ(sent.find(kEnd), std::string::npos);
    EXPECT_TRUE(keys.Empty());
  }
}

TEST_F(PictureTest, RedisplayStartsAgainFromTheFirstByte) {
  // A file of one block is shown again from the buffer, a longer one is
  // read again from the start whichever block was showing.
  struct {
    size_t size;
    size_t keyAt;  // where the stopping key comes
  } cases[] = {{5000, 1000}, {30000, 1000}, {30000, 25000}, {20000, 19000}, {40000, 39000}};
  for (const auto& c : cases) {
    std::string bytes(c.size, '.');
    bytes.replace(0, 5, "BEGIN");
    bytes.replace(c.keyAt, 4, "MARK");
    bytes.replace(c.size - 3, 3, "END");
    std::string path = Put("BIG.ASC", bytes);
    fakes::FakeLine& l = UseLine();
    // A paced line: the clock moves while the picture goes out, so the
    // door looks for keys again as it sends.
    Session.CallerBaud = 38400;
    keys.When([&l] { return l.Sent().find("MARK") != std::string::npos; }, "x");
    keys.Answer("r\r");
    EXPECT_EQ(ShowPicture(path, false), '\r') << c.size << " " << c.keyAt;
    std::string sent = l.Sent();
    size_t prompt = sent.find(kStop.substr(0, 20));
    ASSERT_NE(prompt, std::string::npos);
    std::string after = sent.substr(prompt);
    // After the prompt: a cleared screen and the whole file once more.
    EXPECT_NE(after.find("\x1b[2J"), std::string::npos);
    EXPECT_NE(after.find(bytes), std::string::npos) << c.size << " " << c.keyAt;
    EXPECT_EQ(Count(sent, "BEGIN"), 2u);
    EXPECT_EQ(Count(sent, "END"), 1u);
    EXPECT_TRUE(keys.Empty());
  }
}

TEST_F(PictureTest, ThirtyThousandBytesArriveWholeAndInOrder) {
  std::string bytes;
  for (int i = 0; bytes.size() < 30000; ++i) bytes += std::to_string(i) + " ";
  bytes.resize(30000);
  std::string path = Put("BIG.ASC", bytes);
  fakes::FakeLine& l = UseLine();
  keys.Answer("\r");
  ShowPicture(path, false);
  // The one addition: the help line erased when the text reaches its row
  // (wrapping from column 80 of row 23), the cursor put on it first.
  std::string sent = l.Sent();
  const std::string kErase = "\x1b[24;1H\x1b[2K";
  size_t erase = sent.find(kErase);
  ASSERT_NE(erase, std::string::npos);
  sent.erase(erase, kErase.size());
  EXPECT_NE(sent.find(bytes), std::string::npos);
}

// Another user may cut a picture short while a caller views it (the areas
// are theirs to write): the view shows what could still be read, ends with
// its prompt as ever, and the log names the file that shrank. Only a real
// read error ends the door.
TEST_F(PictureTest, APictureCutShortWhileShownEndsWithWhatWasRead) {
  // Lines of ten bytes, each its own number: 45000 bytes, three blocks.
  std::string bytes;
  for (int i = 0; bytes.size() < 45000; ++i) {
    char row[16];
    std::snprintf(row, sizeof row, "%08d\r\n", i);
    bytes += row;
  }
  // A line that cuts the file once the caller has the picture's first
  // bytes: its first block has been read by then.
  class CuttingLine : public fakes::FakeLine {
   public:
    CuttingLine(std::string path, off_t to) : path_(std::move(path)), to_(to) {}
    void Write(const uint8_t* data, size_t n) override {
      FakeLine::Write(data, n);
      if (!cut_ && Sent().find("00000000\r\n") != std::string::npos) {
        cut_ = true;
        EXPECT_EQ(truncate(path_.c_str(), to_), 0);
      }
    }

   private:
    std::string path_;
    off_t to_;
    bool cut_ = false;
  };
  struct {
    off_t cutTo;
    int shownLines;  // of ten bytes
  } cases[] = {
      {25000, 2500},  // inside the second block
      {20000, 2000},  // at the end of the first block
      {100, 2000},    // inside the first block, already read whole
  };
  for (const auto& c : cases) {
    std::string path = Put("LONG.ASC", bytes);
    std::string log = (dir / "door.log").string();
    fs::remove(log);
    DoorLogOpen(log);
    auto owned = std::make_unique<CuttingLine>(path, c.cutTo);
    CuttingLine& l = *owned;
    FossilUseLine(std::move(owned));
    Session.LocalMode = false;
    Session.FossilActive = true;
    Session.ComPort = 1;
    keys.Answer("\r");
    uint8_t key = 0;
    try {
      key = ShowPicture(path, false);
    } catch (const plat::HaltRequest& h) {
      ADD_FAILURE() << "cut to " << c.cutTo << ": the door ended with code " << h.code;
    }
    DoorLogClose();
    EXPECT_EQ(key, '\r') << c.cutTo;
    std::string sent = l.Sent();
    char last[16], next[16];
    std::snprintf(last, sizeof last, "%08d\r\n", c.shownLines - 1);
    std::snprintf(next, sizeof next, "%08d", c.shownLines);
    EXPECT_NE(sent.find(last), std::string::npos) << c.cutTo;
    EXPECT_EQ(sent.find(next), std::string::npos) << c.cutTo;
    // The end prompt follows, as after any picture.
    EXPECT_NE(sent.find(kEnd, sent.find(last)), std::string::npos) << c.cutTo;
    std::ifstream in(log);
    std::string logged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string told = "picture " + DoorLogFileName(path) + ": the file shrank while it was shown, " +
                       std::to_string(c.shownLines * 10) + " of 45000 bytes shown";
    EXPECT_NE(logged.find(told), std::string::npos) << c.cutTo << ": " << logged;
  }
}

// A modem line holds about a second of characters: a picture never hands
// it more at once, so a key is looked for at least that often.
TEST_F(PictureTest, ARunNeverExceedsWhatTheLineHolds) {
  std::string bytes;
  for (int i = 0; bytes.size() < 30000; ++i) bytes += std::to_string(i) + " ";
  std::string path = Put("BIG.ASC", bytes);
  fakes::FakeLine& l = UseLine();
  Session.CallerBaud = 2400;
  l.transmitBuffer = 240;
  keys.Answer("\r");
  ShowPicture(path, false);
  EXPECT_LE(l.largestWrite, 240u);
  EXPECT_NE(l.Sent().find(bytes.substr(20000, 5000)), std::string::npos);
}

TEST_F(PictureTest, FasterAndSlowerChangeTheSessionSpeed) {
  struct {
    int16_t start;
    std::string keys;
    int16_t after;
  } cases[] = {
      {250, "FFFFF", 0},      {250, "ffffffff", 0}, {250, "S", 300},
      {250, "SSS", 400},      {30, "F", 0},         {0, "SF", 0},
      {32760, "S", 32767},  // no bound, but never wraps to a negative
  };
  std::string path = Put("P.ANS", std::string(100, '*'));
  for (const auto& c : cases) {
    DisplaySpeed = c.start;
    keys.Type(c.keys);
    keys.Answer("\r");
    EXPECT_EQ(ShowPicture(path, false), '\r');
    EXPECT_EQ(DisplaySpeed, c.after) << c.keys;
    EXPECT_EQ(Row(25), kEnd);
  }
}

TEST_F(PictureTest, OnlyAnimatedPicturesAreSlowedLocally) {
  std::string hundredStars(100, '*');
  struct {
    const char* what;
    std::string bytes;
    int16_t speed;
    int64_t ms;
  } cases[] = {
      {"plain rows", "ROW\r\n\x1b[1;31mROW\r\nROW", 250, 0},
      {"next row by position", "ABC\x1b[2;1HDEF\x1b[3;1HGHI", 250, 0},
      {"colours only", "\x1b[1;32mA\x1b[0mB\x1b[44mC", 250, 0},
      {"back to column 1", "ABCDEF\x1b[1;1H" + hundredStars, 250, 0},
      // Back on the row: slowed from the sequence's last byte on, so 101
      // characters of 250 x 4 us.
      {"frame redraw", "ABCDEFGHIJ\x1b[1;5H" + hundredStars, 250, 101},
      {"frame redraw slower", "ABCDEFGHIJ\x1b[1;5H" + hundredStars, 500, 202},
      {"frame redraw at speed 0", "ABCDEFGHIJ\x1b[1;5H" + hundredStars, 0, 0},
      {"jump two rows down", "A\x1b[5;2H" + hundredStars, 250, 101},
      {"skip ahead on the row", "A\x1b[1;10H" + hundredStars, 250, 101},
  };
  for (const auto& c : cases) {
    DisplaySpeed = c.speed;
    int64_t endAt = -1;
    keys.When(AtEndPrompt(25, endAt), "\r");
    int64_t start = clock.MonotonicMs();
    ShowPicture(Put("ANIM.ANS", c.bytes), false);
    EXPECT_EQ(endAt - start, c.ms) << c.what;
  }
}

TEST_F(PictureTest, OutsideLocalModeOnlyFastLinesWait) {
  struct {
    int32_t baud;
    int64_t ms;
  } cases[] = {{2400, 0}, {9600, 400}, {38400, 400}};  // 1000 characters x 100 x 4 us
  for (const auto& c : cases) {
    UseLine();
    Session.CallerBaud = c.baud;
    DisplaySpeed = 5000;  // the local speed plays no part for a caller
    int64_t endAt = -1;
    keys.When(AtEndPrompt(24, endAt), "\r");
    int64_t start = clock.MonotonicMs();
    ShowPicture(Put("ANIM.ANS", "AB\x1b[1;1H" + std::string(1000 - 8, '*')), false);
    EXPECT_EQ(endAt - start, c.ms) << c.baud;
  }
}

// A caller watching a long picture is held to the time limit, and the
// sysop's status line keeps counting down while it is sent.
TEST_F(PictureTest, TimeLimitAndStatusClockRunWhileAPictureIsSent) {
  struct Row25 : plat::Display {
    explicit Row25(plat::Screen& s) : screen(s) {}
    void Show(const plat::Screen&) override {
      std::string row = screen.RowText(25);
      if (row.size() > 69) clocks.insert(row.substr(69));
    }
    plat::Screen& screen;
    std::set<std::string> clocks;
  } shown{screen};
  plat::Dev().display = &shown;
  fakes::FakeLine& l = UseLine();
  Session.CallerBaud = 38400;  // 0.4 ms a character: 200,000 of them take 80 s
  Session.StatusLineOn = true;
  Session.TimeLeft = 2;
  Session.MinTime = 2;         // over once the first whole minute has gone
  std::string picture;
  for (int i = 0; i < 2000; ++i) picture += std::string(98, 'a' + i % 26) + "\r\n";
  std::string path = Put("LONG.ANS", picture);
  int code = -1;
  try {
    ShowPicture(path, false);
  } catch (const plat::HaltRequest& h) {
    code = h.code;
  }
  EXPECT_EQ(code, 0);
  EXPECT_GE(clock.MonotonicMs(), 60000);
  EXPECT_LT(clock.MonotonicMs(), 61000);
  std::string sent = l.Sent();
  EXPECT_NE(sent.find("(*** Time limit exceeded ***)"), std::string::npos);
  EXPECT_EQ(sent.find(kEnd), std::string::npos);
  // A minute of the picture: the clock was seen at (nearly) every second.
  EXPECT_GE(shown.clocks.size(), 55u);
  EXPECT_EQ(shown.clocks.count("1:30"), 1u);
}

// EMULATEBAUD: the caller's pictures go at the emulated line's rate,
// whatever the caller's own rate; 0 is no pause at all. The pace sleeps
// wait for keys, so no key script here: the caller's Enter comes on the
// line long after the picture.
TEST_F(PictureTest, EmulatedLineRatePacesTheCaller) {
  struct EndPromptSeen : plat::Display {
    EndPromptSeen(plat::Screen& s, fakes::FakeClock& c) : screen(s), clock(c) {}
    void Show(const plat::Screen&) override {
      if (at < 0 && screen.RowText(24).rfind(kEnd, 0) == 0) at = clock.MonotonicMs();
    }
    plat::Screen& screen;
    fakes::FakeClock& clock;
    int64_t at = -1;
  };
  struct {
    int32_t pictureBaud, callerBaud;
    int64_t ms;
  } cases[] = {
      {-1, 38400, 1200},  // no EMULATEBAUD: 3000 characters x 0.4 ms
      {-1, 2400, 0},
      {0, 38400, 0},
      {38400, 2400, 781},     // 3000 characters at 3840 a second
      {115200, 38400, 260},   // 11520 a second
      {2400, 115200, 12500},  // 240 a second
  };
  plat::Dev().keyboard = &keyboard;
  std::string picture = "\x1b[1;31m" + std::string(3000 - 7, '*');
  std::string path = Put("PACED.ANS", picture);
  for (const auto& c : cases) {
    EndPromptSeen seen(screen, clock);
    plat::Dev().display = &seen;
    int64_t start = clock.MonotonicMs();
    auto line = std::make_unique<fakes::TimedLine>(clock);
    line->At(start + 60000, "\r");
    fakes::TimedLine& l = *line;
    FossilUseLine(std::move(line));
    Session.LocalMode = false;
    Session.FossilActive = true;
    Session.CallerBaud = c.callerBaud;
    PictureBaud = c.pictureBaud;
    EXPECT_EQ(ShowPicture(path, false), '\r');
    SCOPED_TRACE(::testing::Message() << c.pictureBaud << " " << c.callerBaud);
    // Within one slice of the exact time (and a sleep's last millisecond).
    EXPECT_NEAR(seen.at - start, c.ms, LinePace::kSliceMs + 1);
    EXPECT_EQ(Count(l.Sent(), "*"), 3000u - 7);
  }
}

TEST_F(PictureTest, FasterAndSlowerStepTheEmulatedLineRate) {
  struct {
    int32_t start;
    std::string keys;
    int32_t after;
  } cases[] = {
      {38400, "F", 57600}, {38400, "SS", 19200}, {115200, "F", 0}, {0, "F", 0},
      {0, "S", 115200},    {300, "S", 300},      {31250, "F", 38400}, {31250, "S", 28800},
      {-1, "SF", -1},  // without EMULATEBAUD the caller's pace stays as it was
  };
  std::string path = Put("P.ANS", std::string(20, '*'));
  for (const auto& c : cases) {
    UseLine();
    PictureBaud = c.start;
    keys.Type(c.keys);
    int64_t endAt = -1;
    keys.When(AtEndPrompt(24, endAt), "\r");
    EXPECT_EQ(ShowPicture(path, false), '\r');
    EXPECT_EQ(PictureBaud, c.after) << c.start << " " << c.keys;
  }
}

// While the help line stands the local copy of a run is drawn before the
// caller is sent it (to find where the cursor reaches the help line's row):
// a bell or a tune is still sounded only once the caller has every byte up
// to it, as when the picture went a character at a time.
TEST_F(PictureTest, SoundsComeOnceTheCallerHasTheBytesBeforeThem) {
  class Listening : public fakes::RecordingSpeaker {
   public:
    using RecordingSpeaker::RecordingSpeaker;
    void Sound(int hz) override {
      if (heard.empty() && line != nullptr) heard = line->Sent();
      RecordingSpeaker::Sound(hz);
    }
    fakes::FakeLine* line = nullptr;
    std::string heard;
  };
  const std::string tune = "\x1b[MFT120O4C\x0e";
  struct {
    std::string art;
    std::string before;  // the caller has it when the sound starts
  } cases[] = {
      {"tune first " + tune + " after", "tune first " + tune},
      {std::string(100, 'a') + "\r\n" + tune + "\r\nafter", "\r\n" + tune},
      {"split \x1b[" + std::string("MFT120O4C\x0e") + "after", "split " + tune},
      {"bell \a after", "bell \a"},
  };
  for (const auto& c : cases) {
    Listening ears(clock);
    plat::SetSpeaker(&ears);
    fakes::FakeLine& l = UseLine();
    ears.line = &l;
    std::string heardBell;
    screen.onBell = [&] { heardBell = l.Sent(); };
    PictureBaud = 0;
    keys.Answer("\r");
    ShowPicture(Put("SOUND.ANS", c.art), false);
    std::string heard = c.before.find('\a') != std::string::npos ? heardBell : ears.heard;
    EXPECT_NE(heard.find(c.before), std::string::npos) << c.art;
    EXPECT_EQ(heard.find("after"), std::string::npos) << c.art;
    EXPECT_NE(l.Sent().find(c.art), std::string::npos) << c.art;
    screen.onBell = nullptr;
    plat::SetSpeaker(&speaker);
  }
}

// The local copy of a long picture is drawn beside the line; when it is
// still behind at the picture's end, the caller is sent (and pushed) the end
// prompt without waiting for it, whether or not anyone watches the local
// screen. The drawing is held up here from mid-picture until the caller's
// line is pushed with the prompt on it.
TEST_F(PictureTest, TheEndPromptReachesTheCallerWhileTheLocalCopyIsDrawn) {
  if (!LocalCopyThreadUseful()) GTEST_SKIP() << "one processor: nothing is drawn beside the line";
  struct Hold {
    std::mutex m;
    std::condition_variable cv;
    bool placed = false, released = false, timedOut = false;
  };
  class PushedLine : public fakes::FakeLine {
   public:
    void Write(const uint8_t* data, size_t n) override {
      FakeLine::Write(data, n);
      if (onWrite) onWrite();
    }
    void Flush() override {
      FakeLine::Flush();
      if (onFlush) onFlush();
    }
    std::function<void()> onWrite, onFlush;
  };
  std::string art;
  for (int row = 1; row <= 40; ++row) art += "row " + std::to_string(row) + "\r\n";
  while (art.size() < 300000) art += "\x1b[1;1H\x1b[0;3" + std::to_string(art.size() % 8) + "m" + std::string(70, 'x');
  std::string path = Put("LONG.ANS", art);
  plat::NoDisplay nobody;
  for (plat::Display* watching : {static_cast<plat::Display*>(&nobody), static_cast<plat::Display*>(&display)}) {
    plat::Dev().display = watching;
    auto owned = std::make_unique<PushedLine>();
    PushedLine& l = *owned;
    FossilUseLine(std::move(owned));
    line = &l;
    Session.LocalMode = false;
    Session.FossilActive = true;
    Session.ComPort = 1;
    PictureBaud = 0;
    auto hold = std::make_shared<Hold>();
    l.onWrite = [&l, hold, &art] {
      if (hold->placed || !LocalCopyBehind() || l.Sent().size() < art.size() / 2) return;
      hold->placed = true;
      LocalCopyChange([hold] {
        std::unique_lock<std::mutex> g(hold->m);
        if (!hold->cv.wait_for(g, std::chrono::seconds(5), [&] { return hold->released; })) hold->timedOut = true;
      });
    };
    l.onFlush = [&l, hold] {
      if (!hold->placed || l.Sent().find(kEnd) == std::string::npos) return;
      std::lock_guard<std::mutex> g(hold->m);
      hold->released = true;
      hold->cv.notify_all();
    };
    keys.Answer("\r");
    EXPECT_EQ(ShowPicture(path, false), '\r');
    EXPECT_TRUE(hold->placed) << "the local copy was never behind";
    EXPECT_FALSE(hold->timedOut) << "the door waited for the local copy before the caller had the prompt";
    // The local screen ends as drawn in place: the prompt in the normal
    // colour, the cursor at the top.
    EXPECT_EQ(Row(24), kEnd);
    EXPECT_EQ(screen.At(1, 24).attr, 0x07);
    EXPECT_EQ(screen.WhereX(), 1);
    EXPECT_EQ(screen.WhereY(), 1);
    l.onWrite = nullptr;
    l.onFlush = nullptr;
  }
  plat::Dev().display = &display;
}

// A scroll region a long picture sets is ended after it, also when the
// picture's local copy was drawn beside the line (the door then tells from
// the bytes it handed over whether a region may have changed).
TEST_F(PictureTest, AScrollRegionSetByAPictureDrawnBesideTheLineEndsWithIt) {
  if (!LocalCopyThreadUseful()) GTEST_SKIP() << "one processor: nothing is drawn beside the line";
  std::string filler;
  while (filler.size() < 60000) filler += "\x1b[1;1H\x1b[0;3" + std::to_string(filler.size() % 8) + "m" + std::string(70, 'x');
  struct {
    std::string middle;
    size_t ends;  // "ESC [ r" the door sends after the picture
  } cases[] = {
      {"\x1b[6;12r", 1},
      {"\x1b[6;12r" + filler + "\x1b[r", 0},
      {"", 0},
      {"a word with r in it, 5r", 0},
  };
  for (const auto& c : cases) {
    std::string art;
    for (int row = 1; row <= 40; ++row) art += "row " + std::to_string(row) + "\r\n";
    art += filler + c.middle + filler;
    fakes::FakeLine& l = UseLine();
    PictureBaud = 0;
    keys.Answer("\r");
    ShowPicture(Put("REGION.ANS", art), false);
    EXPECT_EQ(Count(l.Sent(), "\x1b[r") - Count(art, "\x1b[r"), c.ends) << c.middle.substr(0, 12);
    AnsiReset();
  }
}

TEST_F(PictureTest, SpeedDelaySleepsTheStepsItOwes) {
  int64_t start = clock.MonotonicMs();
  for (int i = 0; i < 1000; ++i) SpeedDelay(50);  // 1000 x 200 us
  EXPECT_EQ(clock.MonotonicMs() - start, 200);
  SpeedDelay(0);
  SpeedDelay(-5);
  EXPECT_EQ(clock.MonotonicMs() - start, 200);
}

TEST_F(PictureTest, DisplayIsShownWhileAnAnimationSleeps) {
  DisplaySpeed = 250;
  keys.Answer("\r");
  // The display's last refresh time belongs to the earlier tests' clocks.
  screen.Write("x");
  plat::Present(true);
  int before = display.shows;
  ShowPicture(Put("ANIM.ANS", "ABCDEFGHIJ\x1b[1;5H" + std::string(200, '*')), false);
  // 200 ms of sleeping: the local screen is refreshed throughout, not once.
  EXPECT_GT(display.shows - before, 5);
}

TEST_F(PictureTest, AKeyNeverSplitsAnEscapeSequence) {
  keys.Type("x");
  keys.Answer("q");
  EXPECT_EQ(ShowPicture(Put("C.ANS", "\x1b[1;31mRED"), false), 'Q');
  EXPECT_EQ(Row(25), kStop);
  // The key was taken at the sequence's last byte, before any text.
  EXPECT_EQ(Row(1), "");
  EXPECT_FALSE(AnsiInSequence());
}

// A picture's bytes may end inside a sequence: an upload that never
// finishes one, or a file another user cut short there. The sequence ends
// with the picture, and both screens stand as after the picture without
// it: the door's end prompt is text (its first letter was taken as the
// sequence's final byte on the sysop's screen, or all of it as the notes
// of a tune), and the next picture starts outside any sequence.
TEST_F(PictureTest, APictureThatEndsInsideASequenceLeavesTheEndPromptWhole) {
  auto Screen = [&] {
    std::string rows;
    for (int row = 1; row <= 25; ++row) rows += Row(row) + "\n";
    return rows;
  };
  auto CallersScreen = [&](const std::string& sent) {
    screen.ClrScr();
    AnsiReset();
    for (unsigned char c : sent) AnsiLocalChar(c);
    return Screen();
  };
  for (bool local : {true, false}) {
    // Both screens after the picture without the unfinished sequence.
    auto Show = [&](const std::string& bytes, std::string& sysop, std::string& caller) {
      AnsiReset();
      screen.ClrScr();
      fakes::FakeLine& l = UseLine();
      Session.LocalMode = local;
      keys.Answer("x");
      EXPECT_EQ(ShowPicture(Put("CUT.ANS", bytes), false), 'X');
      EXPECT_FALSE(AnsiInSequence());
      sysop = Screen();
      if (!local) caller = CallersScreen(l.Sent());
    };
    std::string sysop, caller;
    Show("HI", sysop, caller);
    ASSERT_NE(sysop.find(kEnd), std::string::npos);
    for (std::string_view tail : {"\x1b", "\x1b[", "\x1b[1;3", "\x1b[?25", "\x1b[=7", "\x1b[MFCD"}) {
      SCOPED_TRACE(::testing::PrintToString(std::string(tail)) + (local ? " in local mode" : " for a caller"));
      std::string cutSysop, cutCaller;
      Show("HI" + std::string(tail), cutSysop, cutCaller);
      EXPECT_EQ(cutSysop, sysop) << "the sysop's screen";
      EXPECT_EQ(cutCaller, caller) << "the caller's screen";
    }
  }
}

TEST_F(PictureTest, CursorJumpRule) {
  struct {
    int x, y, lastColumn, lastRow;
    bool jumped;
  } cases[] = {
      {11, 5, 10, 5, false},  // next column
      {1, 6, 80, 5, false},   // start of the next row
      {1, 5, 10, 5, false},   // column 1 of the same row
      {12, 5, 10, 5, true},   // ahead by two
      {9, 5, 10, 5, true},    // back
      {10, 5, 10, 5, false},  // the same place again is not counted
      {30, 6, 10, 5, false},  // one row down, anywhere
      {30, 4, 10, 5, false},  // one row up, anywhere
      {10, 7, 10, 5, true},   // two rows down
      {10, 3, 10, 5, true},   // two rows up
  };
  for (const auto& c : cases)
    EXPECT_EQ(CursorJumped(c.x, c.y, c.lastColumn, c.lastRow), c.jumped)
        << c.x << "," << c.y << " from " << c.lastColumn << "," << c.lastRow;
}

TEST_F(PictureTest, MissingFileShowsNothing) {
  fakes::FakeLine& l = UseLine();
  screen.Write("keep");
  EXPECT_EQ(ShowPicture((dir / "NOPE.ANS").string(), false), ' ');
  EXPECT_EQ(ShowPicture(dir.string(), true), ' ');  // a directory is no picture
  EXPECT_EQ(l.Sent(), "");
  EXPECT_EQ(Row(1), "keep");
}

TEST_F(PictureTest, PadToEndOfRowLeavesTheLocalCursorWhereItWas) {
  fakes::FakeLine& l = UseLine();
  screen.GotoXY(1, 5);
  screen.Write(std::string(79, 'x'));
  DoorGotoXY(10, 5);
  l.TakeSent();
  PadToEndOfRow();
  EXPECT_EQ(l.TakeSent(), std::string(70, ' '));
  EXPECT_EQ(Row(5), std::string(9, 'x'));
  EXPECT_EQ(screen.WhereX(), 10);
  EXPECT_EQ(screen.WhereY(), 5);
}

// Another user of the machine who can write into an upload area swaps a
// picture's name, again and again, with a FIFO or with a link to a file
// outside the area, hoping that what is opened is not what was looked at a
// moment before: neither the view nor the SAUCE screen may wait on the FIFO
// (no writer comes, the door would hang for good) or show the file outside.
TEST_F(PictureTest, WhatIsOpenedIsWhatIsShownWhileOthersSwapTheName) {
  const std::string secret = "SECRET-OF-THE-SYSOP";
  fs::path outside = dir.string() + "-outside";
  fs::create_directories(outside);
  doortest::SauceRecord record;
  record.title = secret;
  std::ofstream(outside / "PRIVATE.TXT", std::ios::binary) << secret + "\x1a" + record.Bytes();
  struct {
    const char* who;
    bool fifo;
    bool sauce;  // the SAUCE screen, else the view
  } cases[] = {
      {"the view, a FIFO", true, false},
      {"the view, a link to a file outside the area", false, false},
      {"the SAUCE screen, a FIFO", true, true},
      {"the SAUCE screen, a link to a file outside the area", false, true},
  };
  for (const auto& c : cases) {
    std::string picture = Put("ART.ANS", "plain art");
    std::string other = (dir / "OTHER").string();
    if (c.fifo) ASSERT_EQ(mkfifo(other.c_str(), 0600), 0) << c.who;
    else fs::create_symlink(outside / "PRIVATE.TXT", other);
    fakes::FakeLine& l = UseLine();

    std::atomic<bool> done{false}, hung{false};
    std::atomic<int64_t> beat{0};
    std::thread swapper([&] {
      bool swapped = false;  // the FIFO or the link stands at the picture's name
      auto now = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch()).count();
      };
      int64_t last = beat.load(), seen = now();
      while (!done) {
        if (renameat2(AT_FDCWD, picture.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE) == 0)
          swapped = !swapped;
        if (beat.load() != last) last = beat.load(), seen = now();
        if (now() - seen > 2000 && c.fifo) {
          // The door waits on the FIFO: a writer lets it go on.
          hung = true;
          int fd = open((swapped ? picture : other).c_str(), O_WRONLY | O_NONBLOCK);
          if (fd >= 0) close(fd);
          seen = now();
        }
      }
    });
    for (int n = 0; n < 2000 && !hung; ++n) {
      if (c.sauce) {
        ShowSauceScreen(picture, "ART.ANS");
      } else {
        keys.Answer("q");
        ShowPicture(picture, false);
      }
      beat = n + 1;
    }
    done = true;
    swapper.join();
    EXPECT_FALSE(hung) << c.who;
    EXPECT_EQ(l.Sent().find(secret), std::string::npos) << c.who;
    // Either name may hold the FIFO now.
    fs::remove(other);
    fs::remove(picture);
  }
  fs::remove_all(outside);
}

}  // namespace
