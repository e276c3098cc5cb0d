#include "launcher/swap.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "launcher/resident_block.h"
#include "platform/files/dos_files.h"
#include "platform/ems.h"
#include "platform/exec.h"
#include "platform/swap_file.h"
#include "platform/swap_os.h"

namespace fs = std::filesystem;

namespace {

// What the parent saw just before the child started, with the image out.
struct Observed {
  bool ran = false;
  bool pagesGone = false;
  int emsFree = -1;
};
Observed observed;
plat::Arena* watched = nullptr;

void ObserveBeforeChild() {
  observed.ran = true;
  observed.pagesGone = plat::PagesGone(watched->Base(), watched->Top());
  observed.emsFree = plat::EmsFreePages();
}

std::string markerPath;
void MarkerHandler() { std::ofstream(markerPath) << "ran"; }

int64_t fakeFree = 0;
int64_t FakeFree(const std::string&) { return fakeFree; }
bool Refuse(void*, size_t) { return false; }

const SwapOsHooks kRealOs = SwapOs;

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class SwapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/swaptest.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    unsetenv("LANTHORN_EMS_PAGES");
    plat::ExitProcedure = nullptr;
    SwapOs = kRealOs;
    observed = Observed{};
    watched = &arena_;
    markerPath = dir_ + "/handler-ran";
    plat::SetExecAround(ObserveBeforeChild, nullptr);
  }

  void TearDown() override {
    SwapShutdown();
    plat::RunExitChain();
    plat::SetExecAround(nullptr, nullptr);
    plat::EmsFailMapsAfter(-1);
    SwapOs = kRealOs;
    unsetenv("LANTHORN_EMS_PAGES");
    fs::remove_all(dir_);
  }

  // A child program: a shell script in the test folder.
  std::string Script(const std::string& name, const std::string& body) {
    std::string path = dir_ + "/" + name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), 0755);
    return path;
  }

  // Fills the arena with bytes of a pattern no page repeats.
  void Fill(size_t bytes) {
    arena_.Release(0);
    auto* p = static_cast<uint8_t*>(arena_.allocate(bytes, 1));
    uint32_t x = 12345;
    for (size_t i = 0; i < bytes; ++i) {
      x = x * 1103515245u + 12345u;
      p[i] = static_cast<uint8_t>(x >> 16);
    }
  }

  std::vector<uint8_t> Image() const { return {arena_.Base(), arena_.Base() + arena_.Top()}; }

  std::string SwapName(const std::string& leaf = "SWAP1.$$$") const { return dir_ + "/" + leaf; }

  std::string dir_;
  plat::Arena arena_{1 << 20};
};

TEST_F(SwapTest, ImageGoesToTheSwapFileAndComesBack) {
  Fill(300001);
  std::vector<uint8_t> before = Image();
  ASSERT_FALSE(plat::PagesGone(arena_.Base(), arena_.Top()));  // the check can see pages

  ASSERT_TRUE(SwapInit(arena_, SwapName()));
  EXPECT_TRUE(SwapCurrentState().FileActive);
  EXPECT_FALSE(SwapCurrentState().EmsActive);
  std::string host = SwapCurrentState().SwapFileHost;
  ASSERT_TRUE(fs::exists(host));

  // Hidden and system, as the DOS directory search reports it.
  auto found = plat::FindFiles(dir_ + "/SWAP1.$$$", plat::kAttrHidden | plat::kAttrSystem);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].attr & (plat::kAttrHidden | plat::kAttrSystem), plat::kAttrHidden | plat::kAttrSystem);
  EXPECT_FALSE(plat::DosFileExists(SwapName()));
  EXPECT_EQ(fs::status(host).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  std::string rec = Script("rec.sh", "stat -c %s \"$1\" > \"$2\"");
  EXPECT_EQ(SwapExec(rec, host + " " + dir_ + "/size1"), 0);
  EXPECT_TRUE(observed.ran);
  EXPECT_TRUE(observed.pagesGone);
  EXPECT_EQ(ReadText(dir_ + "/size1"), "300001\n");
  EXPECT_EQ(Image(), before);

  // A second, smaller image: the file holds that one image only.
  Fill(70000);
  before = Image();
  EXPECT_EQ(SwapExec(rec, host + " " + dir_ + "/size2"), 0);
  EXPECT_EQ(ReadText(dir_ + "/size2"), "70000\n");
  EXPECT_EQ(Image(), before);

  SwapShutdown();
  EXPECT_FALSE(SwapCurrentState().FileActive);
  EXPECT_FALSE(fs::exists(host));
  SwapShutdown();  // nothing left to do
}

// The child's own end is kept for the caller of SwapExec: its exit code,
// or the signal that killed it, with the image back either way.
TEST_F(SwapTest, ChildsExitCodeOrSignalIsKept) {
  Fill(40000);
  std::vector<uint8_t> before = Image();
  ASSERT_TRUE(SwapInit(arena_, SwapName()));
  std::string ends = Script("ends.sh", "if [ \"$1\" = kill ]; then kill -SEGV $$; fi\nexit $1");
  struct { const char* tail; int exitCode; int signal; } cases[] = {
      {"5", 5, 0}, {"kill", 128 + SIGSEGV, SIGSEGV}, {"0", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tail);
    EXPECT_EQ(SwapExec(ends, c.tail), 0);
    EXPECT_EQ(SwapLastExitCode(), c.exitCode);
    EXPECT_EQ(SwapLastSignal(), c.signal);
    EXPECT_EQ(Image(), before);
  }
}

TEST_F(SwapTest, ImageGoesToExpandedMemoryWithoutAnyFile) {
  setenv("LANTHORN_EMS_PAGES", "64", 1);  // exactly the 1 MiB arena
  Fill(123457);
  std::vector<uint8_t> before = Image();

  ASSERT_TRUE(SwapInit(arena_, SwapName()));
  EXPECT_TRUE(SwapCurrentState().EmsActive);
  EXPECT_FALSE(SwapCurrentState().FileActive);
  EXPECT_FALSE(fs::exists(SwapName()));
  EXPECT_EQ(plat::EmsFreePages(), 0);

  std::string touch = Script("touch.sh", ": > \"$1\"");
  EXPECT_EQ(SwapExec(touch, dir_ + "/ran"), 0);
  EXPECT_TRUE(fs::exists(dir_ + "/ran"));
  EXPECT_TRUE(observed.pagesGone);
  EXPECT_EQ(Image(), before);

  SwapShutdown();
  EXPECT_EQ(plat::EmsFreePages(), 64);
  EXPECT_FALSE(fs::exists(SwapName()));
}

TEST_F(SwapTest, TooLittleExpandedMemoryFallsBackToTheFile) {
  for (const char* pages : {"63", "0"}) {
    SCOPED_TRACE(pages);
    setenv("LANTHORN_EMS_PAGES", pages, 1);
    Fill(40000);
    std::vector<uint8_t> before = Image();
    ASSERT_TRUE(SwapInit(arena_, SwapName()));
    EXPECT_TRUE(SwapCurrentState().FileActive);
    EXPECT_TRUE(fs::exists(SwapName()));
    EXPECT_EQ(SwapExec(Script("t.sh", "true"), ""), 0);
    EXPECT_TRUE(observed.pagesGone);
    EXPECT_EQ(Image(), before);
    SwapShutdown();
    EXPECT_FALSE(fs::exists(SwapName()));
  }
}

TEST_F(SwapTest, SwapFileNeedsMoreFreeSpaceThanTheArenaCapacity) {
  const int64_t capacity = static_cast<int64_t>(arena_.Capacity());
  struct Case {
    int64_t free;
    bool ready;
  } cases[] = {{capacity - 1, false}, {capacity, false}, {capacity + 1, true}, {-1, false}};
  SwapOs.FreeDiskBytes = FakeFree;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.free);
    fakeFree = c.free;
    EXPECT_EQ(SwapInit(arena_, SwapName()), c.ready);
    EXPECT_EQ(fs::exists(SwapName()), c.ready);
    SwapShutdown();
  }
}

// A link planted at the swap file's name in a shared door folder (to a
// sysop's file, or to nowhere) gives no swapping: the image is never written
// through it, and the file it names is neither cut nor made.
TEST_F(SwapTest, ALinkAtTheSwapFileNameIsNotWrittenThrough) {
  std::string target = dir_ + "/sysop.cfg";
  std::string absent = dir_ + "/made-through-the-link";
  {
    std::ofstream out(target);
    out << "KEEP ME\n";
  }
  for (const std::string& to : {target, absent}) {
    SCOPED_TRACE(to);
    fs::create_symlink(to, SwapName());
    EXPECT_FALSE(SwapInit(arena_, SwapName()));
    EXPECT_FALSE(SwapCurrentState().FileActive);
    EXPECT_TRUE(fs::is_symlink(SwapName()));
    EXPECT_EQ(ReadText(target), "KEEP ME\n");
    EXPECT_FALSE(fs::exists(absent));
    fs::remove(SwapName());
  }
}

TEST_F(SwapTest, NamesThatGiveNoSwapFile) {
  for (std::string name : {std::string(), std::string("Q:\\SWAP.$$$"), dir_ + "/nofolder/SWAP.$$$"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(SwapInit(arena_, name));
    EXPECT_FALSE(SwapCurrentState().FileActive);
    EXPECT_EQ(SwapExec(Script("t.sh", ": > \"$1\""), dir_ + "/ran"), 1);
    EXPECT_FALSE(fs::exists(dir_ + "/ran"));
  }
}

// Two doors that name one swap file (one SWAPFILENAME for the nodes of two
// folders): the second gets no swapping, and the first one's image stays.
TEST_F(SwapTest, ASwapFileInUseByAnotherDoorIsNotTaken) {
  int ready[2], release[2];
  ASSERT_EQ(0, pipe(ready));
  ASSERT_EQ(0, pipe(release));
  pid_t other = fork();
  if (other == 0) {
    int fd = plat::SwapFileCreate(SwapName());
    char ok = fd >= 0 && plat::SwapFileWrite(fd, "IMAGE", 5) == 5 ? 'y' : 'n';
    (void)!write(ready[1], &ok, 1);
    char c;
    (void)!read(release[0], &c, 1);
    _exit(0);
  }
  char ok = 0;
  ASSERT_EQ(1, read(ready[0], &ok, 1));
  ASSERT_EQ(ok, 'y');
  EXPECT_FALSE(SwapInit(arena_, SwapName()));
  EXPECT_EQ(ReadText(SwapName()), "IMAGE");
  (void)!write(release[1], "x", 1);
  waitpid(other, nullptr, 0);
  EXPECT_TRUE(SwapInit(arena_, SwapName())) << "the name is free once that door has ended";
  EXPECT_EQ(fs::file_size(SwapName()), 0u);
  for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
}

TEST_F(SwapTest, SecondInitChangesNothing) {
  ASSERT_TRUE(SwapInit(arena_, SwapName()));
  EXPECT_FALSE(SwapInit(arena_, SwapName("OTHER.$$$")));
  EXPECT_EQ(SwapCurrentState().SwapFilePath, SwapName());
  EXPECT_TRUE(SwapCurrentState().FileActive);
  EXPECT_FALSE(fs::exists(SwapName("OTHER.$$$")));
}

TEST_F(SwapTest, NothingRunsBeforeInitOrAfterShutdown) {
  std::string touch = Script("touch.sh", ": > \"$1\"");
  Fill(1000);
  EXPECT_EQ(SwapExec(touch, dir_ + "/ran"), 1);
  ASSERT_TRUE(SwapInit(arena_, SwapName()));
  SwapShutdown();
  EXPECT_EQ(SwapExec(touch, dir_ + "/ran"), 1);
  EXPECT_FALSE(fs::exists(dir_ + "/ran"));
  EXPECT_FALSE(observed.ran);
}

TEST_F(SwapTest, MissingProgramGivesFileNotFoundWithTheImageBack) {
  Fill(50000);
  std::vector<uint8_t> before = Image();
  ASSERT_TRUE(SwapInit(arena_, SwapName()));
  EXPECT_EQ(SwapExec(dir_ + "/NOSUCH.COM", ""), 2);
  EXPECT_EQ(Image(), before);
  EXPECT_EQ(SwapExec(Script("t.sh", "true"), ""), 0);  // swapping still works
  EXPECT_EQ(Image(), before);
}

TEST_F(SwapTest, RefusedPageReleaseRunsNothingAndKeepsTheImage) {
  Fill(50000);
  std::vector<uint8_t> before = Image();
  ASSERT_TRUE(SwapInit(arena_, SwapName()));
  SwapOs.ReleasePages = Refuse;
  EXPECT_EQ(SwapExec(Script("touch.sh", ": > \"$1\""), dir_ + "/ran"), 1);
  EXPECT_FALSE(fs::exists(dir_ + "/ran"));
  EXPECT_EQ(Image(), before);
}

TEST_F(SwapTest, ImageThatCannotBeWrittenRunsNothing) {
  Fill(100000);
  std::vector<uint8_t> before = Image();
  ASSERT_TRUE(SwapInit(arena_, SwapName()));
  // The file may not grow past 40000 bytes: the third piece fails.
  struct rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit small = old;
  small.rlim_cur = 40000;
  auto oldSig = std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  uint16_t result = SwapExec(Script("touch.sh", ": > \"$1\""), dir_ + "/ran");
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldSig);
  EXPECT_EQ(result, 1);
  EXPECT_FALSE(fs::exists(dir_ + "/ran"));
  EXPECT_EQ(Image(), before);
}

TEST_F(SwapTest, CommandTailAndProgramNameAreCut) {
  ASSERT_TRUE(SwapInit(arena_, SwapName()));
  // A program path of 70 characters runs the program named by its first 63.
  std::string leaf(63 - dir_.size() - 1, 'p');
  std::string program = Script(leaf, "printf '%s' \"$1\" > \"$(dirname \"$0\")/tail\"");
  ASSERT_EQ(program.size(), 63u);
  std::string line(200, 'x');
  for (size_t i = 0; i < line.size(); ++i) line[i] = static_cast<char>('a' + i % 26);
  EXPECT_EQ(SwapExec(program + "1234567", line), 0);
  EXPECT_EQ(ReadText(dir_ + "/tail"), line.substr(0, 126));
}

TEST(ResidentBlockTest, TailHasCountCharactersAndCarriageReturn) {
  for (size_t length : {0u, 5u, 126u, 127u, 200u}) {
    SCOPED_TRACE(length);
    ResidentBlock b;
    std::string line(length, 'a');
    SetCommandTail(b, line);
    size_t kept = std::min<size_t>(length, 126);
    EXPECT_EQ(b.CommandTail[0], kept);
    EXPECT_EQ(b.CommandTail[1 + kept], '\r');
    EXPECT_EQ(CommandTailText(b), line.substr(0, kept));
  }
  ResidentBlock b;
  SetProgramName(b, std::string(70, 'n'));
  EXPECT_EQ(std::string(b.ProgramName), std::string(63, 'n'));
  EXPECT_EQ(b.ProgramName[63], '\0');
  EXPECT_STREQ(b.DeviceName, "EMMXXXX0");
}

TEST_F(SwapTest, ExitHandlerPutsThePreviousBackAndRemovesTheFile) {
  plat::ExitProcedure = MarkerHandler;
  ASSERT_TRUE(SwapInit(arena_, SwapName()));
  EXPECT_EQ(plat::ExitProcedure, &SwapExitHandler);
  plat::RunExitChain();
  EXPECT_FALSE(fs::exists(SwapName()));
  EXPECT_TRUE(fs::exists(markerPath));
}

TEST_F(SwapTest, FailedInitsInstallTheHandlerOnce) {
  plat::ExitProcedure = MarkerHandler;
  EXPECT_FALSE(SwapInit(arena_, ""));
  EXPECT_FALSE(SwapInit(arena_, ""));
  EXPECT_EQ(SwapCurrentState().PreviousExitHandler, &MarkerHandler);
  plat::RunExitChain();  // ends: the handler is not its own predecessor
  EXPECT_TRUE(fs::exists(markerPath));
  EXPECT_EQ(plat::ExitProcedure, nullptr);
}

// The emergency stops: the process ends with its code, no exit handler runs
// and the swap file stays behind.
using SwapDeathTest = SwapTest;

TEST_F(SwapDeathTest, ChildThatTruncatesTheSwapFileStops254) {
  Fill(100000);
  std::string trunc = Script("trunc.sh", ": > \"$1\"");
  EXPECT_EXIT(
      {
        plat::ExitProcedure = MarkerHandler;
        SwapInit(arena_, SwapName());
        SwapExec(trunc, SwapCurrentState().SwapFileHost);
        plat::RunExitChain();
        std::exit(0);
      },
      ::testing::ExitedWithCode(254), "swap file");
  EXPECT_FALSE(fs::exists(markerPath));
  EXPECT_TRUE(fs::exists(SwapName()));
}

TEST_F(SwapDeathTest, ChildThatOverwritesTheSwapFileStops254) {
  Fill(100000);
  std::string scribble = Script("scribble.sh", "printf 'XXXX' | dd of=\"$1\" conv=notrunc 2>/dev/null");
  EXPECT_EXIT(
      {
        plat::ExitProcedure = MarkerHandler;
        SwapInit(arena_, SwapName());
        SwapExec(scribble, SwapCurrentState().SwapFileHost);
        plat::RunExitChain();
        std::exit(0);
      },
      ::testing::ExitedWithCode(254), "swap file");
  EXPECT_FALSE(fs::exists(markerPath));
  EXPECT_EQ(fs::file_size(SwapName()), 100000u);
}

void BreakExpandedMemory() { plat::EmsFailMapsAfter(0); }

TEST_F(SwapDeathTest, UnmappableExpandedMemoryStops253) {
  setenv("LANTHORN_EMS_PAGES", "64", 1);
  Fill(100000);
  std::string t = Script("t.sh", "true");
  EXPECT_EXIT(
      {
        plat::ExitProcedure = MarkerHandler;
        SwapInit(arena_, SwapName());
        plat::SetExecAround(BreakExpandedMemory, nullptr);
        SwapExec(t, "");
        plat::RunExitChain();
        std::exit(0);
      },
      ::testing::ExitedWithCode(253), "expanded memory");
  EXPECT_FALSE(fs::exists(markerPath));
}

TEST_F(SwapDeathTest, PagesThatCannotBeTakenBackStop255) {
  Fill(100000);
  std::string t = Script("t.sh", "true");
  EXPECT_EXIT(
      {
        plat::ExitProcedure = MarkerHandler;
        SwapInit(arena_, SwapName());
        SwapOs.ReclaimPages = Refuse;
        SwapExec(t, "");
        plat::RunExitChain();
        std::exit(0);
      },
      ::testing::ExitedWithCode(255), "taken back");
  EXPECT_FALSE(fs::exists(markerPath));
  EXPECT_TRUE(fs::exists(SwapName()));
}

}  // namespace
