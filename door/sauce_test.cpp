#include "door/sauce.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

std::string Record(int commentLines) {
  std::string r = "SAUCE00" + std::string("A title") + std::string(28, ' ');
  r.resize(128, '\0');
  r[104] = static_cast<char>(commentLines);
  return r;
}

int64_t Bytes(const std::string& content) {
  std::FILE* f = std::tmpfile();
  std::fwrite(content.data(), 1, content.size(), f);
  int64_t n = PictureBytes(f, static_cast<int64_t>(content.size()));
  long pos = std::ftell(f);
  std::fclose(f);
  EXPECT_EQ(pos, 0);
  return n;
}

TEST(Sauce, OnlyThePictureIsShown) {
  const std::string art = "\x1b[1;31mRED\x1b[0m\r\n";
  const std::string comments = "COMNT" + std::string(64, 'c') + std::string(64, 'd');
  struct {
    const char* what;
    std::string file;
    size_t picture;
  } cases[] = {
      {"no record", art, art.size()},
      {"short file", "SAUCE00", 7},
      {"record after Ctrl-Z", art + "\x1a" + Record(0), art.size()},
      {"record without Ctrl-Z", art + Record(0), art.size()},
      {"comments and record", art + "\x1a" + comments + Record(2), art.size()},
      {"comment count without a comment block", art + "\x1a" + Record(3), art.size()},
      {"a record alone", Record(0), 0},
      {"SAUCE00 inside the picture is art", "SAUCE00 is a word" + art, art.size() + 17},
      {"two Ctrl-Z before the record", art + "\x1a\x1a" + Record(0), art.size()},
      {"Ctrl-Z and NUL padding, no record", art + "\x1a" + std::string(3, '\0') + "\x1a" + std::string(5000, '\0'),
       art.size()},
      {"Ctrl-Z as the last byte", art + "\x1a", art.size()},
      {"NUL padding alone is art", art + std::string(4, '\0'), art.size() + 4},
      {"a Ctrl-Z with art after it is art", "A\x1a" + art + "\x1a", art.size() + 2},
      {"all end marks", std::string("\x1a\0\x1a"), 0},
      // DOS stopped reading at the Ctrl-Z: a line end an editor added
      // after it is no part of the picture, but one before it is.
      {"Ctrl-Z and a line end", art + "\x1a\r\n", art.size()},
      {"Ctrl-Z, line end, Ctrl-Z, NUL", art + "\x1a\r\n\x1a" + std::string(1, '\0'), art.size()},
      {"Ctrl-Z, line end and a record", art + "\x1a\n" + Record(0), art.size()},
      {"a bare CR after the Ctrl-Z", art + "\x1a\r", art.size()},
      {"line ends without a Ctrl-Z are art", art + "\r\n\r\n", art.size() + 4},
      {"a line end with art after it stays", art + "\x1a\r\nX", art.size() + 4},
  };
  for (const auto& c : cases) EXPECT_EQ(Bytes(c.file), static_cast<int64_t>(c.picture)) << c.what;
}

// A file of gigabytes of zeros (a sparse file in an upload area): the run
// of end marks is looked for only near the end, so opening it reads a
// little of it, not all of it backwards with no key and no hang-up seen.
// What lies before the part looked at stays picture.
TEST(Sauce, EndMarksAreLookedForOnlyNearTheEnd) {
  const int64_t size = int64_t{20} << 30;
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  std::fputs("art\x1a", f);
  std::fflush(f);
  ASSERT_EQ(ftruncate(fileno(f), size), 0);
  EXPECT_EQ(PictureBytes(f, size), size);
  EXPECT_EQ(std::ftell(f), 0);
  std::fclose(f);
}

}  // namespace
