// Test support for the door's file readers: a temporary folder mapped as
// drive C:, files written into it, and a way to catch a program end.
#pragma once
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/exit_chain.h"
#include "tests/fakes/fakes.h"

namespace doortest {

class DoorFilesTest : public fakes::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    char tmpl[] = "/tmp/door_files_XXXXXX";
    root_ = mkdtemp(tmpl);
    const char* old = std::getenv("LANTHORN_DRIVES");
    if (old) savedDrives_ = old;
    setenv("LANTHORN_DRIVES", ("C=" + root_).c_str(), 1);
  }
  void TearDown() override {
    for (const std::string& p : immutable_) SetImmutable(p, false);
    std::filesystem::remove_all(root_);
    if (savedDrives_) setenv("LANTHORN_DRIVES", savedDrives_->c_str(), 1);
    else unsetenv("LANTHORN_DRIVES");
    KitTest::TearDown();
  }

  // Writes content to rel (a host path below the folder); returns the host path.
  std::string Write(const std::string& rel, const std::string& content) {
    std::filesystem::path p = std::filesystem::path(root_) / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
    return p.string();
  }

  // Makes the file impossible to open for writing, even for root; false
  // when this file system cannot do that.
  bool MakeReadOnly(const std::string& path) {
    chmod(path.c_str(), 0444);
    if (!WritableByUs(path)) return true;
    if (SetImmutable(path, true)) immutable_.push_back(path);
    return !WritableByUs(path);
  }

  // The exit code of the program end that fn asks for; nullopt when fn returns.
  static std::optional<int> HaltCode(const std::function<void()>& fn) {
    try {
      fn();
    } catch (const plat::HaltRequest& h) {
      return h.code;
    }
    return std::nullopt;
  }

  // Rows 1..25 of the local screen that hold anything.
  std::vector<std::string> ScreenLines() const {
    std::vector<std::string> rows;
    for (int y = 1; y <= screen.Lines(); ++y)
      if (!Row(y).empty()) rows.push_back(Row(y));
    return rows;
  }

  std::string root_;

 private:
  static bool WritableByUs(const std::string& path) {
    int fd = open(path.c_str(), O_RDWR);
    if (fd < 0) return false;
    close(fd);
    return true;
  }
  static bool SetImmutable(const std::string& path, bool on) {
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
      flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
      ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
    return ok;
  }

  std::optional<std::string> savedDrives_;
  std::vector<std::string> immutable_;
};

}  // namespace doortest
