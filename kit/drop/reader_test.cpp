#include "kit/drop/reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "kit/drop/test_fixture.h"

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
  // A FIFO (no BBS writes it) and an endless device are refused at once:
  // a door that read them would wait, or read, for ever.
  ASSERT_EQ(0, mkfifo("fifo.sys", 0600));
  std::filesystem::create_symlink("/dev/zero", "zero.sys");
  for (const char* name : {"fifo.sys", "zero.sys"}) {
    SCOPED_TRACE(name);
    alarm(5);
    error = 0;
    EXPECT_FALSE(ReadDropLines(name, 2));
    EXPECT_FALSE(ReadDropRecord(name, 4, &error));
    EXPECT_EQ(error, plat::kAccessDenied);
    alarm(0);
  }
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

TEST(DropNumber, TooBigIsHeldAtTheEndOfTheRangeNeverWrapped) {
  struct {
    const char* text;
    int32_t number;
  } cases[] = {
      {"1099511627776", INT32_MAX},  // 2^40: a handle that must not become 0
      {"-1099511627776", INT32_MIN},
      {"99999999999999999999", INT32_MAX},
      {"  4294967296", INT32_MAX},
      {"2147483647", INT32_MAX},
      {"000000000000000", 0},
      {"99999999", 99999999},
      {" 42", 42},
      {"12x", 0},
      {"1099511627776x", 0},
      {"", 0},
      {"-", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(DropNumber(c.text), c.number) << c.text;
}

TEST(DropClamped, HeldWithinTheField) {
  EXPECT_EQ(DropClamped<int16_t>(99999999), 32767);
  EXPECT_EQ(DropClamped<int16_t>(32768), 32767);
  EXPECT_EQ(DropClamped<int16_t>(-40000), -32768);
  EXPECT_EQ(DropClamped<int16_t>(-5), -5);
  EXPECT_EQ(DropClamped<uint16_t>(70000), 65535);
  EXPECT_EQ(DropClamped<uint16_t>(-1), 0);
  EXPECT_EQ(DropClamped<uint8_t>(300), 255);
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
