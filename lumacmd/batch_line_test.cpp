#include "lumacmd/batch_line.h"

#include <gtest/gtest.h>

namespace {

using lumacmd::Command;
using lumacmd::ParseBatchLine;
using Words = std::vector<std::string>;

const Words kParams = {"$$LUMA$$.BAT", "C:\\PICS\\ART.ZIP", "C:\\WORK"};

TEST(BatchLine, DoorBatchLines) {
  struct { const char* line; std::vector<Words> commands; } cases[] = {
      {"ECHO Y | ERASE %2\\*.*", {{"ECHO", "Y"}, {"ERASE", "C:\\WORK\\*.*"}}},
      {"unzip -qqo %1 -d %2", {{"unzip", "-qqo", "C:\\PICS\\ART.ZIP", "-d", "C:\\WORK"}}},
      {"IF ERRORLEVEL 1 EXIT", {{"IF", "ERRORLEVEL", "1", "EXIT"}}},
      {"LumaList %2", {{"LumaList", "C:\\WORK"}}},
      {"ECHO %0 %9 100%% done", {{"ECHO", "$$LUMA$$.BAT", "100%", "done"}}},  // a missing %9 is no word
      {"  run\t\"two words\" \"\"  ", {{"run", "two words", ""}}},
      {"a|b", {{"a"}, {"b"}}},
      {"a | | b", {{"a"}, {"b"}}},
  };
  for (const auto& c : cases) {
    std::vector<Command> got = ParseBatchLine(c.line, kParams);
    ASSERT_EQ(got.size(), c.commands.size()) << c.line;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].words, c.commands[i]) << c.line;
  }
}

TEST(BatchLine, Redirections) {
  auto got = ParseBatchLine("arj x %1 > NUL", kParams);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].words, (Words{"arj", "x", "C:\\PICS\\ART.ZIP"}));
  EXPECT_EQ(got[0].output, "NUL");
  EXPECT_FALSE(got[0].append);
  got = ParseBatchLine("sort <in.txt>>%2\\out.txt", kParams);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].words, (Words{"sort"}));
  EXPECT_EQ(got[0].input, "in.txt");
  EXPECT_EQ(got[0].output, "C:\\WORK\\out.txt");
  EXPECT_TRUE(got[0].append);
  got = ParseBatchLine("echo \"a > b | c\"", kParams);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].words, (Words{"echo", "a > b | c"}));
  EXPECT_EQ(got[0].output, "");
}

TEST(BatchLine, ParametersStayLiteral) {
  const Words hostile = {"X.BAT", "a|rm -rf x", "b>out & c", "\"q\" %2 <in"};
  auto got = ParseBatchLine("unzip %1 -d %2 %3", hostile);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].words, (Words{"unzip", "a|rm -rf x", "-d", "b>out & c", "\"q\" %2 <in"}));
  EXPECT_EQ(got[0].output, "");
  EXPECT_EQ(got[0].input, "");
}

}  // namespace
