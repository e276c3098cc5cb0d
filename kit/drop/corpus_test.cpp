// Drop files written by real BBS packages (the shared corpus, read in place)
// through the readers into the sysop's "Com port information" summary: each
// file must give the values its writer meant.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/com_port_info.h"
#include "kit/drop/bbs_types.h"
#include "kit/drop/test_fixture.h"
#include "kit/session.h"
#include "tests/fakes/corpus.h"

namespace {

namespace fs = std::filesystem;

fs::path CorpusDropFiles() { return fakes::CorpusPath("dropfiles"); }

struct Expected {
  const char* file;      // in the corpus
  const char* dropName;  // the name its writer gives it in the node folder
  uint8_t bbsType;
  // The summary, line by line as the sysop reads it.
  const char* baud;
  const char* local;
  const char* graphics;
  const char* timeLeft;
  const char* comPort;
  const char* user;
  const char* access;
  int node;  // the node the door runs as (5 from the command line unless the file names one)
};

// What each writer meant (see the corpus's FORMATS.md for each layout).
const Expected kCorpus[] = {
    // WWIV 1991, LF only, 30 lines: real name on line 3, "   2259.58"
    // seconds (37.7 minutes, to the nearest), remote, 2400 on COM1.
    {"CHAIN.TXT.wwiv-1991", "chain.txt", kBbsWwiv, "2400", "FALSE", "3", "38", "1", "MARK S. ATKINSON",
     "90", 5},
    // Renegade's constants, CR LF, a local call: COM0: and rate 0; the
    // minutes line (19) is 32756.
    {"DOOR.SYS.cycon-odyssey-1994", "door.sys", kBbsDoorSys, "0", "TRUE", "3", "32756", "0",
     "CORPORAL CLEGG", "255", 5},
    // Mystic on Linux, LF only: COM1:, 38400, 999 minutes.
    {"DOOR.SYS.mystic-2026", "DOOR.SYS", kBbsDoorSys, "38400", "FALSE", "3", "999", "1", "Dexter Cellfish",
     "255", 5},
    // The format's own example, LF only with no final newline: local comm
    // type with handle 0, 58 minutes, ANSI.
    {"DOOR32.SYS.spec-example", "door32.sys", kBbsDoor32, "38400", "FALSE", "3", "58", "0", "James Coyle",
     "255", 1},
    // 12 CR LF lines, COM2 at 38400, ANSI; the kit writes DORINFO names in
    // capitals.
    {"DORINFO1.DEF.jezebel", "DORINFO1.DEF", kBbsQuick, "38400", "FALSE", "3", "60", "2", "JASON KESSLER",
     "10", 5},
};

class DropCorpusTest : public droptest::DropTest {
 protected:
  // The summary's value after its label ("    Baud rate: 2400" gives "2400").
  std::string Value(const std::string& label) const {
    for (int y = 1; y <= 25; ++y) {
      std::string row = Row(y);
      size_t at = row.find(label + ": ");
      if (at != std::string::npos) return row.substr(at + label.size() + 2);
    }
    return "(no " + label + " line)";
  }
};

TEST_F(DropCorpusTest, EveryFileGivesWhatItsWriterMeant) {
  fs::path corpus = CorpusDropFiles();
  if (corpus.empty()) GTEST_SKIP() << "no drop-file corpus (set LUMADEX_CORPUS)";
  std::vector<std::string> covered;
  for (const Expected& e : kCorpus) {
    SCOPED_TRACE(e.file);
    fs::path source = corpus / e.file;
    ASSERT_TRUE(fs::exists(source)) << source;
    covered.push_back(e.file);
    // The node folder holds the file under its writer's name; a link keeps
    // the bytes where they are.
    for (const auto& entry : fs::directory_iterator(dir_)) fs::remove(entry.path());
    fs::create_symlink(source, dir_ / e.dropName);
    Session.BbsType = e.bbsType;
    Session.ComPort = 0;
    Session.CallerBaud = 0;
    Session.Graphics = 0;
    Session.NodeNumber = 5;
    screen.ClrScr();
    DoorReadCallerData();
    DoorShowComPortInfo();
    EXPECT_EQ(Value("Baud rate"), e.baud);
    EXPECT_EQ(Value("Local"), e.local);
    EXPECT_EQ(Value("Graphics"), e.graphics);
    EXPECT_EQ(Value("Time left"), e.timeLeft);
    EXPECT_EQ(Value("Com Port"), e.comPort);
    EXPECT_EQ(Value("User"), e.user);
    EXPECT_EQ(Value("Access level"), e.access);
    EXPECT_EQ(Session.NodeNumber, e.node);
  }
  // A drop file added to the corpus gets its row here.
  for (const auto& entry : fs::directory_iterator(corpus)) {
    std::string name = entry.path().filename().string();
    bool isDropFile = name.find(".SYS.") != std::string::npos || name.find(".TXT.") != std::string::npos ||
                      name.find(".DEF.") != std::string::npos || name.find(".BBS.") != std::string::npos;
    if (isDropFile) {
      EXPECT_NE(std::find(covered.begin(), covered.end(), name), covered.end()) << name << " has no row";
    }
  }
}

}  // namespace
