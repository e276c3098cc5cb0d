// Shared by the drop-file tests: each test runs in a folder of its own with
// the session as DoorStart leaves it before it reads the caller's data, and
// builds its drop files there (binary ones byte by byte).
#pragma once
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kit/session.h"
#include "platform/files/exit_chain.h"
#include "platform/files/run_error.h"
#include "tests/fakes/fakes.h"

namespace droptest {

inline std::string& Reports() {
  static std::string reports;
  return reports;
}

inline void CaptureReport(const std::string& line) { Reports() += line + "\n"; }

// Lines joined with CR LF, as DOS BBS packages write them.
inline std::string DosLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  return text;
}

// A binary record: zero bytes unless a test puts something there.
struct Record {
  explicit Record(size_t size) : bytes(size, '\0') {}
  Record& Text(size_t offset, std::string_view text) {
    bytes.replace(offset, text.size(), text);
    return *this;
  }
  // text padded with blanks to width
  Record& Field(size_t offset, std::string_view text, size_t width) {
    std::string f(text);
    f.resize(width, ' ');
    return Text(offset, f);
  }
  Record& Byte(size_t offset, uint8_t b) {
    bytes[offset] = static_cast<char>(b);
    return *this;
  }
  Record& Word(size_t offset, uint16_t w) { return Byte(offset, w & 0xFF).Byte(offset + 1, w >> 8); }
  Record& Bytes(size_t offset, std::initializer_list<uint8_t> list) {
    for (uint8_t b : list) Byte(offset++, b);
    return *this;
  }
  std::string bytes;
};

class DropTest : public fakes::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    // What DoorStart has done in caller mode before the reader runs.
    Session.LocalMode = false;
    Session.TimeLeft = 10;
    Session.MinTime = 2;
    Session.BbsPath.clear();
    Session.ComDevice.clear();
    Reports().clear();
    plat::SetReportSink(CaptureReport);
    dir_ = std::filesystem::temp_directory_path() /
           ("luma-drop-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    plat::SetReportSink(nullptr);
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
    KitTest::TearDown();
  }
  void Write(const std::string& name, const std::string& bytes) {
    std::filesystem::path p = name;
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream(name, std::ios::binary) << bytes;
  }
  void Remove(const std::string& name) { std::filesystem::remove(name); }
  // Runs a reader; the exit code of a Halt or run-time error, or -1.
  int Run(void (*reader)()) {
    try {
      reader();
      return -1;
    } catch (const plat::HaltRequest& h) {
      return h.code;
    }
  }
  std::string Screen() const {
    std::string all;
    for (int y = 1; y <= 25; ++y) all += Row(y) + "\n";
    return all;
  }
  bool Shows(const std::string& text) const { return Screen().find(text) != std::string::npos; }

  std::filesystem::path dir_, old_;
};

}  // namespace droptest
