#include "kit/drop/chain_txt.h"
#include "kit/drop/bbs_types.h"

#include <gtest/gtest.h>

#include "kit/drop/test_fixture.h"

namespace {

using droptest::DosLines;
using droptest::DropTest;

class ChainTxtTest : public DropTest {};

std::string Chain(const std::string& name, const std::string& ansi, const std::string& remote,
                  const std::string& seconds, const std::string& sysop) {
  return DosLines({"1", "JOHNNY", name, "", "31", "M", "0", "04/01/91", "80", "24", "100", "0", "0",
                   ansi, remote, seconds, "C:\\WWIV\\GFILES\\", "C:\\WWIV\\DATA\\", "NUL", "2400",
                   "2", "Harbour Lights", sysop});
}

TEST_F(ChainTxtTest, Layout) {
  struct {
    const char* name;
    std::string file;
    const char* first;
    const char* last;
    int16_t graphics;
    bool local;
    int16_t minutes;
    const char* sysopFirst;
    const char* sysopLast;
  } cases[] = {
      {"ansi remote", Chain("  John   Van Dyke ", "1", "1", "  2712.50", "JOHN SMITH"), "John", "Van Dyke",
       3, false, 45, "JOHN", "SMITH"},
      {"no ansi, local", Chain("Ann", "0", "0", "89.99", "JOHN"), "Ann", "", 1, true, 1, "JOHN", ""},
      {"rounds down below half", Chain("A B", "2", "", "2729", "A B C"), "A", "B", 3, false, 45, "A", "B C"},
      {"rounds up at half", Chain("A B", "1", "1", "2730.0", "A B"), "A", "B", 3, false, 46, "A", "B"},
  };
  for (const auto& c : cases) {
    Write("CHAIN.TXT", c.file);
    DoorReadCallerDataOf(kBbsWwiv);
    EXPECT_EQ(Session.UserFirstName, c.first) << c.name;
    EXPECT_EQ(Session.UserLastName, c.last) << c.name;
    EXPECT_EQ(Session.AccessLevel, 100) << c.name;
    EXPECT_EQ(Session.Graphics, c.graphics) << c.name;
    EXPECT_EQ(Session.LocalMode, c.local) << c.name;
    EXPECT_EQ(Session.TimeLeft, c.minutes) << c.name;
    EXPECT_EQ(Session.CallerBaud, 2400) << c.name;
    EXPECT_EQ(Session.ComPort, 2) << c.name;
    EXPECT_EQ(Session.BbsName, "Harbour Lights") << c.name;
    EXPECT_EQ(Session.SysopFirstName, c.sysopFirst) << c.name;
    EXPECT_EQ(Session.SysopLastName, c.sysopLast) << c.name;
  }
}

TEST_F(ChainTxtTest, ShortFileAndMissingFile) {
  Write("chain.txt", DosLines({"1", "X", "ANN SMITH", "", "31"}));
  Session.BbsName = "configured";
  DoorReadCallerDataOf(kBbsWwiv);
  EXPECT_EQ(Session.UserFirstName, "ANN");
  EXPECT_EQ(Session.AccessLevel, 0);
  EXPECT_EQ(Session.TimeLeft, 0);
  EXPECT_EQ(Session.CallerBaud, 0);
  EXPECT_EQ(Session.Graphics, 3);  // only "0" means no ANSI
  EXPECT_EQ(Session.BbsName, "");  // line 22 replaces the configured name

  Remove("chain.txt");
  EXPECT_EQ(Run([] { DoorReadCallerDataOf(kBbsWwiv); }), 0);
  EXPECT_TRUE(Shows("Error in opening \"Chain.txt\"\n"));
  EXPECT_EQ(display.beeps, 2);
}

}  // namespace
