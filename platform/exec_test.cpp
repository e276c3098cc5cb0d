#include "platform/exec.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

int beforeCalls = 0;
int afterCalls = 0;
void CountBefore() { ++beforeCalls; }
void CountAfter() { ++afterCalls; }

class ExecTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/dosfs_exec_XXXXXX";
    dir_ = mkdtemp(tmpl);
    beforeCalls = afterCalls = 0;
    plat::SetExecAround(CountBefore, CountAfter);
  }
  void TearDown() override {
    plat::SetExecAround(nullptr, nullptr);
    fs::remove_all(dir_);
  }
  // A script that writes its arguments, one a line, to OUT and exits with CODE.
  std::string Script(const std::string& name, int code, mode_t mode = 0755) {
    std::string p = dir_ + "/" + name;
    std::ofstream(p) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " << dir_
                     << "/args.txt\nexit " << code << "\n";
    chmod(p.c_str(), mode);
    return p;
  }
  std::string Args() {
    std::ifstream in(dir_ + "/args.txt");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string dir_;
};

TEST_F(ExecTest, TailSplitAtBlanksWithoutAShell) {
  std::string prog = Script("prog", 3);
  plat::ExecResult r = plat::ExecProgram(prog, "/C  $$LUMA$$.BAT a|b;c  >x");
  EXPECT_EQ(r.dosError, 0);
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(Args(), "/C\n$$LUMA$$.BAT\na|b;c\n>x\n");
  EXPECT_EQ(beforeCalls, 1);
  EXPECT_EQ(afterCalls, 1);
  EXPECT_FALSE(fs::exists(dir_ + "/x"));
}

TEST_F(ExecTest, ProgramNameWithoutRegardToCase) {
  Script("Prog", 0);
  plat::ExecResult r = plat::ExecProgram(dir_ + "/PROG", "");
  EXPECT_EQ(r.dosError, 0);
  EXPECT_EQ(Args(), "");
}

TEST_F(ExecTest, DosErrors) {
  std::string notExec = Script("plain", 0, 0644);
  fs::create_directories(dir_ + "/sub");
  std::string garbage = dir_ + "/garbage";
  std::ofstream(garbage) << "\x7f" "ELFnot really";
  chmod(garbage.c_str(), 0755);
  struct { std::string program; int dosError; } cases[] = {
      {dir_ + "/missing", 2}, {dir_ + "/sub", 5}, {garbage, 11},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::ExecProgram(c.program, "").dosError, c.dosError) << c.program;
  // Root may run anything with an execute bit only; without any it is refused.
  EXPECT_EQ(plat::ExecProgram(notExec, "").dosError, 5);
  EXPECT_EQ(beforeCalls, afterCalls);
}

std::string captured;
void Capture(const char* data, size_t n) { captured.append(data, n); }

TEST_F(ExecTest, CapturedOutputComesBackAndInputIsEmpty) {
  std::string prog = dir_ + "/talk";
  // Reads its input (empty, so it cannot wait for a key), then writes on
  // both output streams.
  std::ofstream(prog) << "#!/bin/sh\nread line\necho \"out $line\"\necho err >&2\nexit 4\n";
  chmod(prog.c_str(), 0755);
  captured.clear();
  plat::SetChildOutputSink(Capture);
  plat::ExecResult r = plat::ExecProgram(prog, "");
  plat::SetChildOutputSink(nullptr);
  EXPECT_EQ(r.dosError, 0);
  EXPECT_EQ(r.exitCode, 4);
  EXPECT_EQ(captured, "out \nerr\n");
  EXPECT_EQ(beforeCalls, 1);  // the terminal is still handed over
}

TEST_F(ExecTest, ComspecFromEnvironmentElseBundled) {
  setenv("COMSPEC", "/opt/shell/cmd", 1);
  EXPECT_EQ(plat::ComspecPath(), "/opt/shell/cmd");
  unsetenv("COMSPEC");
  std::string got = plat::ComspecPath();
  if (fs::exists(fs::path(fs::read_symlink("/proc/self/exe")).parent_path() / "lumacmd"))
    EXPECT_EQ(fs::path(got).filename(), "lumacmd");
  else
    EXPECT_EQ(got, "");
}

}  // namespace
