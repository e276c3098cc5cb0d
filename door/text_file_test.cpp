#include "door/text_file.h"

#include <gtest/gtest.h>
#include <unistd.h>


#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class TextFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/textfile_XXXXXX";
    dir_ = mkdtemp(tmpl);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Write(const std::string& content, std::ios::openmode mode = std::ios::trunc) {
    std::string p = dir_ + "/LIST.BBS";
    std::ofstream(p, std::ios::binary | mode) << content;
    return p;
  }
  static std::vector<std::string> Lines(TextFileReader& file, size_t bound = 128) {
    std::vector<std::string> out;
    while (!file.Eof()) out.push_back(file.ReadLine(bound));
    return out;
  }
  std::string dir_;
};

// The lines of a DOS text file: LF or CR LF ends one, a CR alone is kept,
// the first Ctrl-Z ends the file, a line is kept up to its bound.
TEST_F(TextFileTest, LinesAsDosReadThem) {
  struct Case {
    std::string content;
    std::vector<std::string> lines;
  } cases[] = {
      {"A\r\nB\nC", {"A", "B", "C"}},
      {"A\rB\r\n", {"A\rB"}},
      {"A\r\n\x1a" "B\r\n", {"A"}},
      {"A\x1a\x1a\0\0", {"A"}},
      {"\x1a", {}},
      {"", {}},
      {"123456789\r\nxy\r\n", {"12345", "xy"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    TextFileReader file;
    ASSERT_TRUE(file.Open(Write(c.content)));
    EXPECT_EQ(Lines(file, 5), c.lines);
  }
}

// What is read is the file as it was when it was opened: a file that
// another program keeps appending to cannot keep the reader going.
TEST_F(TextFileTest, ReadsOnlyWhatWasThereAtOpen) {
  std::string path = Write("FIRST.ANS\r\nSECOND.ANS\r\n");
  TextFileReader file;
  ASSERT_TRUE(file.Open(path));
  EXPECT_EQ(file.ReadLine(128), "FIRST.ANS");
  Write(std::string(100000, 'x') + "\r\n", std::ios::app);
  EXPECT_EQ(Lines(file), std::vector<std::string>{"SECOND.ANS"});
}

// A file a caller can plant is bounded whatever it holds: a sparse file of
// gigabytes of zeros (one endless line), a line of letters longer than any
// line, a file of short lines larger than any listing. Each gives what lies
// before the bound and says it was cut.
TEST_F(TextFileTest, BoundedWhateverTheFileHolds) {
  std::string path = dir_ + "/HUGE.BBS";
  std::string shortLines;
  while (shortLines.size() < kTextFileBytesBound + 4096) shortLines += "A.ANS  a picture\r\n";
  struct Case {
    const char* what;
    std::string head;       // written at the start
    long long sparseBytes;  // the file's size, made with a hole after head
    size_t lines;           // lines read
    std::string first;      // the first line, as kept
  } cases[] = {
      {"20 GB of zeros", "", 20LL << 30, 1, std::string(128, '\0')},
      {"a listing line, then 20 GB of zeros", "PIC.ANS  a picture\r\n", 20LL << 30, 2, "PIC.ANS  a picture"},
      {"one endless line of letters", std::string(3 * kTextLineBytesBound, 'x'), 0, 1, std::string(128, 'x')},
      {"short lines past the file bound", shortLines, 0, kTextFileBytesBound / 18 + 1, "A.ANS  a picture"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write(c.head);
    std::filesystem::rename(dir_ + "/LIST.BBS", path);
    if (c.sparseBytes) {
      ASSERT_EQ(truncate(path.c_str(), c.sparseBytes), 0);
    }
    TextFileReader file;
    ASSERT_TRUE(file.Open(path));
    std::vector<std::string> lines = Lines(file);
    ASSERT_EQ(lines.size(), c.lines);
    EXPECT_EQ(lines[0], c.first);
    EXPECT_TRUE(file.Cut());
    EXPECT_FALSE(file.Stopped());
  }
  // a file within the bounds, and one ended by Ctrl-Z before them, is whole
  for (const std::string& content : {std::string("A.ANS\r\nB.ANS\r\n"), "A.ANS\r\n\x1a" + shortLines}) {
    TextFileReader file;
    ASSERT_TRUE(file.Open(Write(content)));
    EXPECT_EQ(Lines(file).size(), content.size() < 100 ? 2u : 1u);
    EXPECT_FALSE(file.Cut());
  }
}

// The watch is asked while a file is read, and ends the reading when it
// says so (the caller hung up): at once, whatever the file still holds.
TEST_F(TextFileTest, WatchEndsTheReading) {
  static int asked;
  static int answerFalseAt;
  std::string lines;
  for (int i = 0; i < 40000; ++i) lines += "LINE" + std::to_string(i) + ".ANS\r\n";
  struct Case {
    int falseAt;  // the watch's answer turns false at its n-th question (0: never)
    bool stopped;
  } cases[] = {{0, false}, {1, true}, {3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.falseAt);
    asked = 0;
    answerFalseAt = c.falseAt;
    TextFileReader file;
    ASSERT_TRUE(file.Open(Write(lines)));
    file.Watch([] { return ++asked != answerFalseAt; });
    size_t read = Lines(file).size();
    EXPECT_EQ(file.Stopped(), c.stopped);
    long long bytesPerAnswer = TextFileReader::kWatchBytes;
    if (c.stopped) {
      EXPECT_EQ(asked, c.falseAt);
      EXPECT_LE(read, static_cast<size_t>(c.falseAt * bytesPerAnswer / 12 + 1));
    } else {
      EXPECT_EQ(read, 40000u);
      EXPECT_GE(asked, static_cast<int>(lines.size() / bytesPerAnswer));
    }
  }
}

}  // namespace
