#include "kit/text_util.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

TEST(TextUtil, SplitFirstWord) {
  struct Case {
    std::string text, first, rest;
  } cases[] = {
      {"", "", ""},
      {"  BAUD   2400  ", "BAUD", "2400"},
      {"QUIET", "QUIET", ""},
      {"   ", " ", ""},  // never skips past the last character
      {" ", " ", ""},
      {"KEY  two  words  ", "KEY", "two  words"},
      {"TAB\tVALUE x", "TAB\tVALUE", "x"},
      {"  X", "X", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("[" + c.text + "]");
    auto [first, rest] = SplitFirstWord(c.text);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(rest, c.rest);
  }
}

TEST(TextUtil, UpperTextChangesOnlyAToZ) {
  EXPECT_EQ(UpperText("abc XYZ 09 {`}"), "ABC XYZ 09 {`}");
  EXPECT_EQ(UpperText("\x84\xe1z\x81"), "\x84\xe1Z\x81");
  EXPECT_EQ(UpperText(""), "");
}

TEST(TextUtil, IntToText) {
  EXPECT_EQ(IntToText(0), "0");
  EXPECT_EQ(IntToText(7), "7");
  EXPECT_EQ(IntToText(-5), "-5");
  EXPECT_EQ(IntToText(32767), "32767");
  EXPECT_EQ(IntToText(-32768), "-32768");
}

// Every control byte becomes two printable characters; everything else,
// CP437's letters and graphics above 127 included, stays.
TEST(TextUtil, VisibleControls) {
  struct Case {
    std::string text, keep, shown;
  } cases[] = {
      {"\x1b]2;owned\x07\x1b[2J", "", "^[]2;owned^G^[[2J"},
      {std::string("A\0B\x7f\x1f", 5), "", "A^@B^?^_"},
      {"line\r\n\tend\b", "", "line^M^J^Iend^H"},
      {"line\r\n\tend\b\x1b", "\r\n\t\b", "line\r\n\tend\b^["},
      {"\x80\x9b\xb0\xdb\xff plain ~", "", "\x80\x9b\xb0\xdb\xff plain ~"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VisibleControls(c.text, c.keep), c.shown) << c.text;
    for (char ch : VisibleControls(c.text)) {
      auto b = static_cast<unsigned char>(ch);
      EXPECT_TRUE(b >= 0x20 && b != 0x7F) << int(b);
    }
  }
}

TEST(TextUtil, TextToNumber) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {
      {"5", 5},          {"05", 5},           {"$5", 5},         {"  12", 12},
      {"+7", 7},         {"-5", -5},          {"$ff", 255},      {"$FF", 255},
      {"-$10", -16},     {"$7FFFFFFF", 2147483647},              {"$FFFFFFFF", -1},
      {"2147483647", 2147483647},             {"-2147483648", -2147483647 - 1},
      {"", 0},           {"   ", 0},           {"-", 0},          {"$", 0},
      {"12 ", 0},        {"12a", 0},          {"1 2", 0},        {"abc", 0},
      {"--5", 0},        {"$G", 0},           {"0x10", 0},       {"2147483648", 0},
      {"$100000000", 0}, {"\t5", 0},          {"99999999999999999999", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TextToNumber(c.text), c.value);
  }
}

class FileExistsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/file_exists_XXXXXX";
    root_ = mkdtemp(tmpl);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  std::string Make(const std::string& rel) {
    std::string p = root_ + "/" + rel;
    std::ofstream(p) << "x";
    return p;
  }
  std::string root_;
};

TEST_F(FileExistsTest, NormalAndReadOnlyFilesOnly) {
  Make("PIC.ANS");
  chmod(Make("LOCKED.TXT").c_str(), 0444);
  Make(".hidden");
  std::filesystem::create_directory(root_ + "/SUBDIR");
  EXPECT_TRUE(FileExists(root_ + "/PIC.ANS"));
  EXPECT_TRUE(FileExists(root_ + "/pic.ans"));  // without regard to case
  EXPECT_TRUE(FileExists(root_ + "/LOCKED.TXT"));
  EXPECT_TRUE(FileExists(root_ + "/*.ANS"));
  EXPECT_FALSE(FileExists(root_ + "/*.GIF"));
  EXPECT_FALSE(FileExists(root_ + "/MISSING.ANS"));
  EXPECT_FALSE(FileExists(root_ + "/SUBDIR"));
  EXPECT_FALSE(FileExists(root_ + "/.hidden"));
  EXPECT_FALSE(FileExists(""));
}

}  // namespace
