#include "kit/show_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "kit/output.h"
#include "kit/session.h"
#include "tests/fakes/answer_keyboard.h"
#include "tests/fakes/fakes.h"

namespace {

namespace fs = std::filesystem;

class ShowFileTest : public fakes::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    dir = fs::temp_directory_path() / ("showfile-" + std::to_string(getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Names as the configuration gives them: relative to the door's folder.
    saved = fs::current_path();
    fs::current_path(dir);
    Session.Graphics = 3;
    Session.AnsiColors = true;
    Session.ColorScreen = true;
    Session.NormalForeground = 7;
    Session.LocalAnsi = false;
    Session.PagingOn = true;
    plat::Dev().keyboard = &keys;
  }
  void TearDown() override {
    fs::current_path(saved);
    fs::remove_all(dir);
    KitTest::TearDown();
  }
  std::string Put(const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return (dir / name).string();
  }
  std::string Base(const std::string& name) const { return name; }
  // Every screen row joined with "|", trailing empty rows dropped.
  std::string Screen() const {
    std::string all;
    int last = 0;
    for (int y = 1; y <= 25; ++y)
      if (!Row(y).empty()) last = y;
    for (int y = 1; y <= last; ++y) all += Row(y) + (y < last ? "|" : "");
    return all;
  }
  static std::string Lines(int from, int to) {
    std::string s;
    for (int i = from; i <= to; ++i) s += "line " + std::to_string(i) + "\r\n";
    return s;
  }

  fs::path dir, saved;
  fakes::AnswerKeyboard keys{clock};
};

TEST_F(ShowFileTest, VariantFollowsTheGraphicsLevel) {
  struct Case {
    int graphics;
    std::vector<std::string> present;
    std::string chosen;  // "" for ERROR
    bool nonStop;
  } cases[] = {
      {3, {"W.ANS", "W.ASC", "W"}, "W.ANS", true},
      {3, {"W.ASC", "W"}, "W.ASC", true},
      {3, {"W"}, "W", false},
      {2, {"W.ANS", "W.ASC", "W"}, "W.ASC", true},
      {2, {"W.ANS", "W"}, "W", false},
      {1, {"W.ANS", "W.ASC", "W"}, "W", false},
      {0, {"W.ANS"}, "", false},
  };
  for (const Case& c : cases) {
    for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
    for (const std::string& p : c.present) Put(p, "x");
    Session.Graphics = static_cast<int16_t>(c.graphics);
    ShowFileChoice got = DoorChooseShowFile(Base("W"));
    std::string want = c.chosen.empty() ? "ERROR" : Base(c.chosen);
    EXPECT_EQ(got.file, want) << c.graphics << " " << c.chosen;
    EXPECT_EQ(got.nonStop, c.nonStop) << c.graphics << " " << c.chosen;
  }
}

TEST_F(ShowFileTest, AnExtensionIsTakenAsItStandsAndAFolderDotIsNoExtension) {
  Put("HELP.ANS", "x");
  EXPECT_EQ(DoorChooseShowFile(Base("HELP.ANS")).file, Base("HELP.ANS"));
  EXPECT_FALSE(DoorChooseShowFile(Base("HELP.ANS")).nonStop);
  fs::create_directories(dir / "bbs.d");
  Put("bbs.d/WELCOME.ANS", "x");
  EXPECT_EQ(DoorChooseShowFile(Base("bbs.d/WELCOME")).file, Base("bbs.d/WELCOME.ANS"));
}

TEST_F(ShowFileTest, MissingFileNamesWhatWasLookedForFirst) {
  struct {
    int graphics;
    std::string name, present, message;
  } cases[] = {
      {3, "WELCOME", "", "File " + Base("WELCOME") + ".ANS missing - please inform sysop"},
      {1, "WELCOME", "WELCOME.ANS", "File " + Base("WELCOME") + " missing - please inform sysop"},
      {3, "HELP.TXT", "", "File " + Base("HELP.TXT") + " missing - please inform sysop"},
  };
  for (const auto& c : cases) {
    for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
    if (!c.present.empty()) Put(c.present, "art");
    screen.ClrScr();
    Session.Graphics = static_cast<int16_t>(c.graphics);
    Session.PagingOn = true;
    EXPECT_FALSE(DoorShowFile(Base(c.name)));
    EXPECT_EQ(Row(1), c.message);
    EXPECT_TRUE(Session.PagingOn);
    EXPECT_FALSE(Session.LocalAnsi);
  }
}

TEST_F(ShowFileTest, ReadOnlyFileIsShown) {
  std::string path = Put("RO.TXT", "read only text");
  ::chmod(path.c_str(), 0444);
  if (geteuid() != 0) {
    EXPECT_TRUE(DoorShowFile(path));
    EXPECT_EQ(Row(1), "read only text");
    return;
  }
  // Root may write any file: show it as an ordinary user, in a child.
  ::chmod(dir.c_str(), 0755);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    bool ok = setgid(65534) == 0 && setuid(65534) == 0 && DoorShowFile(path) &&
              Row(1) == "read only text";
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(ShowFileTest, AnsiVariantRunsWithoutPagePromptsAndInterpretsColours) {
  Put("W.ANS", "\x1b[1;31m" + Lines(1, 40));
  Put("W", "plain");
  EXPECT_TRUE(DoorShowFile(Base("W")));
  EXPECT_EQ(Row(25), "");
  EXPECT_EQ(Row(24), "line 40");
  EXPECT_EQ(screen.At(1, 24).attr & 0x0F, 12);
  EXPECT_EQ(Screen().find("[C]ontinue"), std::string::npos);
  // Colours the file set do not leak; paging and the interpreter are back.
  EXPECT_EQ(screen.Attr() & 0x0F, 7);
  EXPECT_TRUE(Session.PagingOn);
  EXPECT_FALSE(Session.LocalAnsi);
}

TEST_F(ShowFileTest, PlainTextPausesEvery22Lines) {
  struct {
    std::string keys;
    std::string lastRow;  // what the screen ends with
    int prompts;
  } cases[] = {
      {"cc", "line 50", 2},
      {"\r\r", "line 50", 2},
      {"n", "line 50", 1},
      {"N", "line 50", 1},
      {"S", "line 22", 1},
      {"cs", "line 44", 2},
  };
  std::string path = Put("PLAIN.TXT", Lines(1, 50));
  for (const auto& c : cases) {
    screen.ClrScr();
    Session.Graphics = 1;
    fakes::FakeLine& l = UseLine();
    keys.Answer(c.keys);
    EXPECT_TRUE(DoorShowFile(path));
    std::string sent = l.Sent();
    int prompts = 0;
    for (size_t at = sent.find("[C]ontinue,[S]top,[N]on-stop ? "); at != std::string::npos;
         at = sent.find("[C]ontinue,[S]top,[N]on-stop ? ", at + 1))
      ++prompts;
    EXPECT_EQ(prompts, c.prompts) << c.keys;
    size_t end = sent.rfind("line ");
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(sent.substr(end, sent.find('\r', end) - end), c.lastRow) << c.keys;
    EXPECT_TRUE(keys.Empty()) << c.keys;
  }
}

TEST_F(ShowFileTest, FirstPromptFollowsLine22AndIsWipedAfterTheAnswer) {
  std::string path = Put("PLAIN.TXT", Lines(1, 30));
  Session.Graphics = 1;
  fakes::FakeLine& l = UseLine();
  keys.Answer("c");
  DoorShowFile(path);
  std::string sent = l.Sent();
  size_t prompt = sent.find("[C]ontinue");
  ASSERT_NE(prompt, std::string::npos);
  EXPECT_EQ(sent.substr(prompt - 9, 9), "line 22\r\n");
  EXPECT_EQ(sent.substr(prompt + 31, 32), std::string(32, '\b'));
  EXPECT_EQ(sent.substr(prompt + 63, 7), "line 23");
  // Locally the prompt is gone: the line that replaced it is the next one.
  for (int y = 1; y <= 25; ++y) EXPECT_EQ(Row(y).find("[C]ontinue"), std::string::npos) << y;
}

TEST_F(ShowFileTest, ControlKeysPauseAndStop) {
  // The typed key is seen at the first character; the answer comes only
  // once the display waits for a key.
  struct {
    std::string typed, answer;
    std::string shown;
  } cases[] = {
      {"\x13", "x", "abcdef"},   // Ctrl-S pauses, any key resumes
      {"\x13", "\x03", ""},      // Ctrl-S, then Ctrl-C: stopped
      {"\x13", "\x13", "abcdef"}, // a resuming Ctrl-S pauses again at the next character
      {"\x0b", "", ""},          // Ctrl-K
      {"\x03", "", ""},          // Ctrl-C
      {"q", "", "abcdef"},       // any other key has no effect
  };
  std::string path = Put("T.TXT", "abcdef");
  for (const auto& c : cases) {
    screen.ClrScr();
    keys.Type(c.typed);
    keys.Answer(c.answer);
    if (c.answer == "\x13") keys.Answer("y");
    EXPECT_TRUE(DoorShowFile(path));
    EXPECT_EQ(Row(1), c.shown) << c.typed.size() << c.answer;
    EXPECT_TRUE(keys.Empty());
  }
}

TEST_F(ShowFileTest, CtrlZEndsTheText) {
  std::string path = Put("Z.TXT", "before\x1a" "after garbage");
  fakes::FakeLine& l = UseLine();
  EXPECT_TRUE(DoorShowFile(path));
  EXPECT_EQ(Row(1), "before");
  EXPECT_EQ(l.Sent().find("after"), std::string::npos);
}

// A file that ends inside a sequence (or stops there at Ctrl-Z) ends the
// sequence with it: the next file shown, or what the door writes, is text
// on the sysop's screen from its first byte.
TEST_F(ShowFileTest, ATextThatEndsInsideASequenceLeavesTheNextTextWhole) {
  for (std::string tail : {"\x1b", "\x1b[", "\x1b[1;3", "\x1b[1;3\x1a" "after"}) {
    SCOPED_TRACE(testing::PrintToString(tail));
    DoorClearScreen();
    Put("FIRST.ANS", "text" + tail);
    Put("NEXT.ANS", "next");
    EXPECT_TRUE(DoorShowFile(Base("FIRST")));
    EXPECT_EQ(Row(1), "text");
    DoorWrite(" ");
    EXPECT_TRUE(DoorShowFile(Base("NEXT")));
    EXPECT_EQ(Row(1), "text next");
  }
}

TEST_F(ShowFileTest, TextLongerThanOneReadBlockIsShownWhole) {
  std::string text(700, 'a');
  text[254] = 'b';
  text[255] = 'c';
  text[699] = 'z';
  std::string path = Put("LONG.TXT", text);
  fakes::FakeLine& l = UseLine();
  DoorShowFile(path);
  EXPECT_EQ(l.Sent().substr(0, 700), text);
}

TEST_F(ShowFileTest, CarrierLossStopsSilently) {
  std::string path = Put("C.TXT", Lines(1, 5));
  fakes::FakeLine& l = UseLine();
  l.carrier = false;
  EXPECT_TRUE(DoorShowFile(path));
  EXPECT_EQ(Row(1), "");
  EXPECT_EQ(l.Sent().find("line"), std::string::npos);
}

// Only a regular file is shown: a folder, a FIFO that no one writes, a
// link to a device each are a missing file, told at once.
TEST_F(ShowFileTest, OnlyARegularFileIsShown) {
  fs::create_directories(dir / "SUB.DIR");
  ASSERT_EQ(mkfifo((dir / "FIFO.TXT").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir / "ZERO.TXT");
  Session.Graphics = 1;
  for (const char* name : {"SUB.DIR", "FIFO.TXT", "ZERO.TXT"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(DoorShowFile(Base(name)));
    EXPECT_NE(Row(1).find("missing - please inform sysop"), std::string::npos);
    screen.ClrScr();
  }
}

// A file of many megabytes (sparse zeros, as a careless copy leaves) is shown
// to a bound and no further.
TEST_F(ShowFileTest, HugeFileIsShownToItsBound) {
  std::string path = Put("HUGE.ANS", "\x1b[1mstart");
  ASSERT_EQ(truncate(path.c_str(), 64LL << 20), 0);
  fakes::FakeLine& l = UseLine();
  EXPECT_TRUE(DoorShowFile(path));
  EXPECT_EQ(l.Sent().substr(0, 9), "\x1b[1mstart");
  size_t zeros = l.Sent().find_first_not_of(std::string(1, 0), 9);
  EXPECT_GE(zeros, (4u << 20) - 9);
  EXPECT_LT(l.Sent().size(), 5u << 20);
}

}  // namespace
