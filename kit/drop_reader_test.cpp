#include "kit/drop_reader.h"

#include <gtest/gtest.h>

#include "kit/drop_test_fixture.h"

namespace {

using droptest::DropTest;

class DropReaderTest : public DropTest {};

TEST_F(DropReaderTest, LinesReadAsDosTextFilesRead) {
  struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"crlf", "one\r\ntwo\r\n", {"one", "two", ""}},
      {"lf and lone cr", "one\ntwo\rthree", {"one", "two", "three"}},
      {"ctrl-z ends the file", "one\r\n\x1atwo\r\n", {"one", "", ""}},
      {"ctrl-z ends a line", "one\x1a", {"one", "", ""}},
      {"empty lines kept", "\r\n\r\nthree\r\n", {"", "", "three"}},
      {"empty file", "", {"", "", ""}},
  };
  for (const auto& c : cases) {
    Write("drop.txt", c.bytes);
    auto lines = ReadDropLines("drop.txt", 3);
    ASSERT_TRUE(lines) << c.name;
    EXPECT_EQ(*lines, c.lines) << c.name;
  }
}

TEST_F(DropReaderTest, LongLineIsCutAndItsRestSkipped) {
  Write("drop.txt", std::string(300, 'x') + "\r\nnext\r\n");
  auto lines = ReadDropLines("drop.txt", 2);
  ASSERT_TRUE(lines);
  EXPECT_EQ((*lines)[0], std::string(255, 'x'));
  EXPECT_EQ((*lines)[1], "next");
}

TEST_F(DropReaderTest, FoundInBbsPathWithoutRegardToCase) {
  Write("sbbs/node1/door.sys", "COM1:\r\n");
  Session.BbsPath = (dir_ / "SBBS" / "Node1").string() + "/";
  auto lines = ReadDropLines("DOOR.SYS", 1);
  ASSERT_TRUE(lines);
  EXPECT_EQ((*lines)[0], "COM1:");
  EXPECT_EQ(DropFileName("DOOR.SYS"), Session.BbsPath + "DOOR.SYS");
}

TEST_F(DropReaderTest, WhatCannotBeOpened) {
  EXPECT_FALSE(ReadDropLines("missing.txt", 1));
  std::filesystem::create_directory("folder.sys");
  int error = 0;
  EXPECT_FALSE(ReadDropRecord("folder.sys", 4, &error));
  EXPECT_EQ(error, plat::kAccessDenied);
  EXPECT_FALSE(ReadDropRecord("missing.sys", 4, &error));
  EXPECT_EQ(error, plat::kFileNotFound);
}

TEST_F(DropReaderTest, ShortRecordIsAReadError) {
  Write("rec.dat", std::string(127, 'a'));
  int code = -1;
  try {
    ReadDropRecord("rec.dat", 128);
  } catch (const plat::HaltRequest& h) {
    code = h.code;
  }
  EXPECT_EQ(code, 100);
  EXPECT_NE(droptest::Reports().find("Runtime error 100: Disk read error"), std::string::npos);
  Write("rec.dat", std::string(129, 'a'));
  auto r = ReadDropRecord("rec.dat", 128);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->size(), 128u);
}

TEST(DropPortDigit, FourthCharacter) {
  EXPECT_EQ(DropPortDigit("COM2"), 2);
  EXPECT_EQ(DropPortDigit("COM1:"), 1);
  EXPECT_EQ(DropPortDigit("COM0"), 0);
  EXPECT_EQ(DropPortDigit("COM"), 0);
  EXPECT_EQ(DropPortDigit("COMX"), 0);
}

TEST(DoorNextField, FieldsAndWhatEndsThem) {
  std::string line = "A  JOHN SMITH AUSTIN,TX 2400";
  size_t pos = 0;
  std::vector<std::pair<std::string, char>> got;
  for (int i = 0; i < 8; ++i) {
    DoorField f = DoorNextField(line, pos);
    got.emplace_back(f.text, f.end);
  }
  std::vector<std::pair<std::string, char>> want = {
      {"A", ' '}, {"JOHN", ' '}, {"SMITH", ' '}, {"AUSTIN", ','},
      {"TX", ' '}, {"2400", 0},  {"", 0},        {"", 0}};
  EXPECT_EQ(got, want);
}

}  // namespace
