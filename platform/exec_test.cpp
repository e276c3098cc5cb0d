#include "platform/exec.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

std::string captured;
void Capture(const char* data, size_t n) { captured.append(data, n); }

// How the child ended: its exit code, or the signal that killed it, both
// when it shares the terminal and when its output is captured.
TEST_F(ExecTest, ExitCodeOrSignal) {
  std::string prog = dir_ + "/ends";
  std::ofstream(prog) << "#!/bin/sh\nif [ \"$1\" = kill ]; then kill -SEGV $$; fi\nexit $1\n";
  chmod(prog.c_str(), 0755);
  struct { const char* tail; int exitCode; int signal; } cases[] = {
      {"0", 0, 0}, {"3", 3, 0}, {"139", 139, 0}, {"kill", 128 + SIGSEGV, SIGSEGV},
  };
  for (bool capture : {false, true}) {
    if (capture) plat::SetChildOutputSink(Capture);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.tail) + (capture ? " captured" : " on the terminal"));
      plat::ExecResult r = plat::ExecProgram(prog, c.tail);
      EXPECT_EQ(r.dosError, 0);
      EXPECT_EQ(r.exitCode, c.exitCode);
      EXPECT_EQ(r.signal, c.signal);
    }
    plat::SetChildOutputSink(nullptr);
  }
}

// Whatever the door ignores, a child starts with no signal ignored: an
// unpacker that inherited SIGXFSZ ignored would go on past its file-size
// bound with write errors instead of ending there.
TEST_F(ExecTest, AChildInheritsNoIgnoredSignal) {
  std::string prog = dir_ + "/sigs";
  std::ofstream(prog) << "#!/bin/sh\ngrep SigIgn /proc/self/status > " << dir_ << "/args.txt\n";
  chmod(prog.c_str(), 0755);
  const int ignored[] = {SIGXFSZ, SIGXCPU, SIGUSR1, SIGALRM, SIGPIPE};
  struct sigaction ignore {}, old[std::size(ignored)];
  ignore.sa_handler = SIG_IGN;
  for (size_t i = 0; i < std::size(ignored); ++i) sigaction(ignored[i], &ignore, &old[i]);
  plat::ExecResult r = plat::ExecProgram(prog, "");
  for (size_t i = 0; i < std::size(ignored); ++i) sigaction(ignored[i], &old[i], nullptr);
  EXPECT_EQ(r.exitCode, 0);
  // The C library's own thread signals (32 and up) are its business; the
  // standard signals 1..31 are the low bits of the mask.
  std::string line = Args();
  ASSERT_EQ(line.rfind("SigIgn:\t", 0), 0u) << line;
  EXPECT_EQ(std::stoull(line.substr(8), nullptr, 16) & 0x7fffffffULL, 0u) << line;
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
  // The child never touches the terminal: the door's screen stays up.
  EXPECT_EQ(beforeCalls, 0);
  EXPECT_EQ(afterCalls, 0);
}

// A tail is split by the rules TailWord writes it with: a folder with a
// blank in its name stays one word.
TEST_F(ExecTest, QuotedWordsOfATail) {
  struct Case {
    std::string tail;
    std::vector<std::string> words;
  } cases[] = {
      {"/C $$LUMA$$.BAT " + plat::TailWord("C:\\MY AREA\\ART.ZIP") + " " + plat::TailWord("WORK AREA"),
       {"/C", "$$LUMA$$.BAT", "C:\\MY AREA\\ART.ZIP", "WORK AREA"}},
      {"a \"b\tc\"  \"\" d\"e f\"g", {"a", "b\tc", "", "de fg"}},
      {"  lone  ", {"lone"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::SplitCommandTail(c.tail), c.words) << c.tail;
  EXPECT_EQ(plat::TailWord("plain"), "plain");
  EXPECT_EQ(plat::TailWord("a\"b"), "");
  EXPECT_EQ(plat::TailWord(""), "");
  std::string prog = Script("prog", 0);
  plat::ExecProgram(prog, "one " + plat::TailWord("two words") + " three");
  EXPECT_EQ(Args(), "one\ntwo words\nthree\n");
}

// A process that has ended but is not yet reaped by whoever inherited it
// is gone all the same.
bool Alive(pid_t pid) {
  for (int i = 0; i < 100; ++i) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    size_t close = line.rfind(')');
    if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z') return false;
    usleep(50000);
  }
  return true;
}

int watchCalls = 0;
int watchStopAfter = 0;
bool CountingWatch() { return ++watchCalls < watchStopAfter; }

// A watched child and everything it started end together when the watch
// says so; a child the watch lets be runs to its end.
TEST_F(ExecTest, WatchEndsTheWholeGroup) {
  std::string prog = dir_ + "/slow";
  // The grandchild ignores SIGTERM: only the SIGKILL after it ends it.
  std::ofstream(prog) << "#!/bin/sh\n(trap '' TERM; sleep 60; touch " << dir_ << "/late) &\n"
                      << "echo $! > " << dir_ << "/grandchild\nsleep 60\ntouch " << dir_ << "/late\n";
  chmod(prog.c_str(), 0755);
  captured.clear();
  plat::SetChildOutputSink(Capture);
  plat::SetChildWatch(CountingWatch);
  watchCalls = 0;
  watchStopAfter = 3;
  auto start = std::chrono::steady_clock::now();
  plat::ExecResult r = plat::ExecProgram(prog, "");
  auto took = std::chrono::steady_clock::now() - start;
  plat::SetChildWatch(nullptr);
  plat::SetChildOutputSink(nullptr);
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(watchCalls, 3);
  EXPECT_LT(took, std::chrono::seconds(30));
  std::ifstream in(dir_ + "/grandchild");
  pid_t grandchild = 0;
  in >> grandchild;
  ASSERT_GT(grandchild, 0);
  EXPECT_FALSE(Alive(grandchild)) << "the grandchild outlived the stop";
  EXPECT_FALSE(fs::exists(dir_ + "/late"));

  watchCalls = 0;
  watchStopAfter = 1 << 30;
  plat::SetChildWatch(CountingWatch);
  std::string quick = Script("quick", 7);
  std::string sleeper = dir_ + "/sleeper";
  std::ofstream(sleeper) << "#!/bin/sh\nsleep 1\nexit 6\n";
  chmod(sleeper.c_str(), 0755);
  plat::SetChildStdioToNull(true);
  r = plat::ExecProgram(sleeper, "");
  plat::SetChildStdioToNull(false);
  plat::SetChildWatch(nullptr);
  EXPECT_FALSE(r.stopped);
  EXPECT_EQ(r.exitCode, 6);
  EXPECT_GT(watchCalls, 0);
  EXPECT_EQ(beforeCalls, 0);
}

TEST_F(ExecTest, FileSizeLimitBoundsTheChildOnly) {
  std::string prog = dir_ + "/writer";
  std::ofstream(prog) << "#!/bin/sh\nhead -c 300000 /dev/zero > " << dir_ << "/big\n";
  chmod(prog.c_str(), 0755);
  captured.clear();
  plat::SetChildOutputSink(Capture);
  plat::SetChildFileSizeLimit(100000);
  plat::ExecResult r = plat::ExecProgram(prog, "");
  plat::SetChildFileSizeLimit(0);
  plat::SetChildOutputSink(nullptr);
  EXPECT_NE(r.exitCode, 0);
  EXPECT_LE(fs::file_size(dir_ + "/big"), 100000u);
  // the door itself may still write past the bound
  std::ofstream(dir_ + "/mine") << std::string(200000, 'x');
  EXPECT_EQ(fs::file_size(dir_ + "/mine"), 200000u);
}

int64_t SinceEpochMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
int64_t slowWatchMs = 0;
bool SlowWatch() {
  ++watchCalls;
  usleep(static_cast<useconds_t>(slowWatchMs * 1000));
  return true;
}

// A watch may ask to look often (an unpacker writes hundreds of megabytes
// a second), but a look that is dear comes less often: it takes at most a
// fifth of the door's time.
TEST_F(ExecTest, WatchLooksAsOftenAsAskedWhileItIsCheap) {
  std::string sleeper = dir_ + "/sleeper";
  std::ofstream(sleeper) << "#!/bin/sh\nsleep 1\n";
  chmod(sleeper.c_str(), 0755);
  plat::SetChildStdioToNull(true);
  struct Case {
    int shortestMs;
    int64_t costMs;
    int atLeast, atMost;
  } cases[] = {
      {200, 0, 3, 6},  // as it always was: five times a second
      {5, 0, 40, 201},
      // 20 ms a look: 100 ms from one to the next
      {1, 20, 3, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("every " + std::to_string(c.shortestMs) + " ms, a look of " + std::to_string(c.costMs) + " ms");
    watchCalls = 0;
    slowWatchMs = c.costMs;
    plat::SetChildWatch(SlowWatch, c.shortestMs);
    int64_t start = SinceEpochMs();
    plat::ExecResult r = plat::ExecProgram(sleeper, "");
    int64_t took = SinceEpochMs() - start;
    plat::SetChildWatch(nullptr);
    EXPECT_FALSE(r.stopped);
    EXPECT_GE(took, 1000);
    EXPECT_GE(watchCalls, c.atLeast);
    EXPECT_LE(watchCalls, c.atMost * took / 1000);
  }
  plat::SetChildStdioToNull(false);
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
