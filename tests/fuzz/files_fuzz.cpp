// The readers of files a sysop or a BBS writes: the door configuration and
// every drop file. Whatever a file holds, reading it ends in a session (or
// a configuration) or in one of the system's own ends (Halt, the run-time
// error report), never in a crash. The first input byte picks the reader.
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory_resource>
#include <string>
#include <vector>

#include "door/door_config.h"
#include "kit/default_hooks.h"
#include "kit/drop/bbs_types.h"
#include "kit/session.h"
#include "platform/devices.h"
#include "platform/files/exit_chain.h"
#include "platform/keyboard.h"
#include "platform/files/run_error.h"
#include "platform/screen.h"
#include "tests/fakes/fakes.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

struct Reader {
  uint8_t bbsType;  // 0: the door configuration
  const char* file;
};

// The file each BBS type reads (node 1).
constexpr Reader kReaders[] = {
    {0, "LUMADEX.CTL"},  {kBbsQuick, "DORINFO1.DEF"}, {kBbsRbbs, "DORINFO1.DEF"},
    {kBbsRa, "DORINFO1.DEF"}, {kBbsWwiv, "CHAIN.TXT"},   {kBbsDoorSys, "DOOR.SYS"},
    {kBbsPcb12, "PCBOARD.SYS"}, {kBbsPcb14, "PCBOARD.SYS"}, {kBbsPhoenix, "INFO.BBS"},
    {kBbsWildcat, "CALLINFO.BBS"}, {kBbsGenesis, "CALLINFO.BBS"}, {kBbsGt, "GTUSER.BBS"},
    {kBbsOpus, "LASTUS01.DAT"}, {kBbsDoor32, "DOOR32.SYS"},
};

void Quiet(const std::string&) {}

std::string Folder() {
  // Never destroyed, so the clean-up at exit still knows the name.
  static const std::string* dir = [] {
    char tmpl[] = "/tmp/luma-fuzz-XXXXXX";
    auto* d = new std::string(mkdtemp(tmpl));
    std::atexit([] { std::filesystem::remove_all(Folder()); });
    return d;
  }();
  return *dir;
}

}  // namespace

// A seed file named for the file it stands for ("DOOR.SYS.mystic", a real
// "door32.sys", "LUMADEX.CTL.blanks") goes to that file's reader; any
// other file (notes, documents) is no seed of this target.
std::string FuzzSeedFromFile(const std::string& name, const std::string& bytes) {
  std::string upper;
  for (char c : name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (size_t i = 0; i < sizeof kReaders / sizeof kReaders[0]; ++i) {
    std::string file = kReaders[i].file;
    if (upper == file || upper.rfind(file + ".", 0) == 0) return std::string(1, static_cast<char>(i)) + bytes;
  }
  return {};
}

std::vector<std::string> FuzzSeeds() {
  return {
      std::string(1, '\0') + "AREATABLE\n1 C:\\PICS\\ANSI\\\n2,c:\\x,pics.lst\nENDAREATABLE\nDESCTABLE\n1 T\nENDDESCTABLE\n"
                             "UNPACKER ZIP unzip %1 -d %2\nUSEUNPACKER zip .zip,.ZIP\nARCHIVEDIR C:\\WORK\n",
      std::string(1, '\x05') + "COM1:\r\n19200\r\n8\r\n1\r\n19200\r\nY\r\nY\r\nY\r\nY\r\nJohn Smith\r\nX\r\n"
                               "1\r\n2\r\npw\r\n10\r\n1\r\n01/01/90\r\n1800\r\n30\r\nGR\r\n",
      std::string(1, '\x0d') + "2\r\n-1\r\n38400\r\nBBS\r\n1\r\nAda L\r\nada\r\n50\r\n99999\r\n1\r\n12\r\n",
      std::string(1, '\x01') + "BBS\r\nSYS\r\nOP\r\nCOM1\r\n2400 BAUD,N,8,1\r\n0\r\nJOHN\r\nDOE\r\nCITY\r\n1\r\n30\r\n45\r\n",
      std::string(1, '\x06') + std::string(130, 'A'),
      std::string(1, '\x0c') + std::string(500, '\x01'),
  };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static plat::Screen screen;
  static fakes::FakeClock clock;
  static plat::NoKeyboard keyboard;
  static bool once = [] {
    plat::Dev().screen = &screen;
    plat::Dev().clock = &clock;
    plat::Dev().keyboard = &keyboard;
    plat::SetReportSink(Quiet);
    return true;
  }();
  (void)once;
  if (size == 0) return 0;
  const Reader& r = kReaders[data[0] % (sizeof kReaders / sizeof kReaders[0])];
  std::string path = Folder() + "/" + r.file;
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  screen.SetLines(25);
  DoorSessionClear();
  DoorKitInit();
  DoorSetDefaults();
  Session.NodeNumber = 1;
  Session.BbsPath = Folder() + "/";
  Session.BbsType = r.bbsType;
  Session.ScreenLines = 25;
  try {
    if (r.bbsType == 0) {
      std::pmr::monotonic_buffer_resource memory;
      ResetDoorConfig();
      ReadDoorConfig(path, memory);
      FUZZ_CHECK(!Config.AreaList.Empty());
      ResetDoorConfig();  // the records go with the memory
    } else {
      DoorReadCallerData();
      FUZZ_CHECK(Session.UserFirstName.size() <= kNameBound);
      FUZZ_CHECK(Session.UserLastName.size() <= kNameBound);
    }
  } catch (const plat::HaltRequest&) {
    ResetDoorConfig();
  }
  std::remove(path.c_str());
  return 0;
}
