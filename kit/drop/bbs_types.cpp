#include "kit/drop/bbs_types.h"

#include <string>
#include <vector>

#include "kit/command_line.h"
#include "kit/drop/callinfo.h"
#include "kit/drop/caller.h"
#include "kit/drop/chain_txt.h"
#include "kit/drop/command_line_callers.h"
#include "kit/drop/door32.h"
#include "kit/drop/door_sys.h"
#include "kit/drop/dorinfo.h"
#include "kit/drop/gtuser.h"
#include "kit/drop/info_bbs.h"
#include "kit/drop/lastus.h"
#include "kit/drop/pcboard.h"
#include "kit/drop/reader.h"
#include "kit/local_text.h"
#include "kit/session.h"
#include "platform/files/exit_chain.h"
#include "platform/files/run_error.h"

namespace {

using Lines = std::vector<std::string>;

// How a source that cannot be opened is reported: each BBS's kit said it
// its own way, and sysops know the words.
enum class Missing : uint8_t {
  kErrorInOpening,      // ^G^GError in opening "shown"; exit 0
  kCantOpen,            // ^G^GCan't open NAME^G^G; exit 0
  kCantOpenSystemFile,  // ^G^G^GCan't open system file FULL PATH^G^G^G; exit 0
  kCantReadSystemFile,  // ^G^G^GCan't read system file BBSPATH NAME^G^G^G; exit 0
  kRunError,            // the run-time error report for BBSPATH NAME
};

struct Source {
  enum class Kind : uint8_t { kCommandLine, kLines, kRecord };
  Kind kind;
  // The file's name: fixed, or for the node.
  const char* name = nullptr;
  std::string (*nameOfNode)(int node) = nullptr;
  size_t size = 0;  // lines read, or the record's bytes
  Missing missing = Missing::kErrorInOpening;
  const char* shown = nullptr;  // the name kErrorInOpening says
  DropCaller (*fromLines)(const Lines&) = nullptr;
  DropCaller (*fromRecord)(std::string_view) = nullptr;
};

struct BbsType {
  uint8_t type;
  const char* words[2];  // the BBSTYPE words that name it
  Source source;
};

using K = Source::Kind;

std::string QuickName(int) { return DorinfoFileName(1); }
std::string NodeDorinfoName(int node) { return DorinfoFileName(node); }
std::string NodeLastusName(int node) { return LastusFileName(node); }
DropCaller QuickOrRa(const Lines& l) { return DorinfoCaller(l, false); }
DropCaller Rbbs(const Lines& l) { return DorinfoCaller(l, true); }

// BBSTYPE words in the order the kit's configuration guide lists them.
const BbsType kBbsTypes[] = {
    {kBbsLineA, {"LINE-A"}, {.kind = K::kCommandLine, .fromLines = LineACaller}},
    {kBbsLineB, {"LINE-B"}, {.kind = K::kCommandLine, .fromLines = LineBCaller}},
    {kBbsPcb12, {"PCB12"},
     {.kind = K::kRecord, .name = "PCBOARD.SYS", .size = kPcbRecord, .missing = Missing::kCantReadSystemFile,
      .fromRecord = PcbSys12Caller}},
    {kBbsWwiv, {"WWIV"},
     {.kind = K::kLines, .name = "chain.txt", .size = 23, .shown = "Chain.txt", .fromLines = ChainTxtCaller}},
    {kBbsQuick, {"QUICK"},
     {.kind = K::kLines, .nameOfNode = QuickName, .size = 12, .missing = Missing::kCantOpen,
      .fromLines = QuickOrRa}},
    {kBbsRbbs, {"RBBS"},
     {.kind = K::kLines, .nameOfNode = NodeDorinfoName, .size = 12, .missing = Missing::kCantOpen,
      .fromLines = Rbbs}},
    {kBbsPhoenix, {"PHOENIX"},
     {.kind = K::kLines, .name = "info.bbs", .size = 8, .shown = "info.bbs", .fromLines = InfoBbsCaller}},
    {kBbsWildcat, {"WILDCAT"},
     {.kind = K::kLines, .name = "callinfo.bbs", .size = 31, .shown = "Callinfo.bbs",
      .fromLines = CallinfoCaller}},
    {kBbsPcb14, {"PCB14"},
     {.kind = K::kRecord, .name = "pcboard.sys", .size = kPcbRecord, .missing = Missing::kRunError,
      .fromRecord = PcbSys14Caller}},
    {kBbsOpus, {"OPUS17x"},
     {.kind = K::kRecord, .nameOfNode = NodeLastusName, .size = kLastusRecord,
      .missing = Missing::kCantOpenSystemFile, .fromRecord = LastusCaller}},
    {kBbsGt, {"GT"},
     {.kind = K::kLines, .name = "GtUser.bbs", .size = 1, .shown = "GtUser.bbs", .fromLines = GtUserCaller}},
    {kBbsRa, {"RA"},
     {.kind = K::kLines, .nameOfNode = NodeDorinfoName, .size = 12, .missing = Missing::kCantOpen,
      .fromLines = QuickOrRa}},
    {kBbsGenesis, {"GENESIS"},
     {.kind = K::kLines, .name = "callinfo.bbs", .size = 28, .shown = "Callinfo.bbs",
      .fromLines = CallinfoGenesisCaller}},
    {kBbsDoorSys, {"WC3.0", "GAP"},
     {.kind = K::kLines, .name = "DOOR.SYS", .size = 20, .shown = "DOOR.SYS", .fromLines = DoorSysCaller}},
    {kBbsDoor32, {"DOOR32"},
     {.kind = K::kLines, .name = "door32.sys", .size = 11, .shown = "DOOR32.SYS", .fromLines = Door32Caller}},
};

const BbsType* TypeOf(uint8_t type) {
  for (const auto& t : kBbsTypes)
    if (t.type == type) return &t;
  return nullptr;
}

[[noreturn]] void ReportMissing(const Source& source, const std::string& name, int error) {
  switch (source.missing) {
    case Missing::kErrorInOpening:
      DoorLocalWriteLn(std::string("\a\aError in opening \"") + source.shown + "\"");
      break;
    case Missing::kCantOpen:
      DoorLocalWriteLn("\a\aCan't open " + name + "\a\a");
      break;
    case Missing::kCantOpenSystemFile:
      DoorLocalWriteLn("\a\a\aCan't open system file " + LastusReportName(name) + "\a\a\a");
      break;
    case Missing::kCantReadSystemFile:
      DoorLocalWriteLn("\a\a\aCan't read system file " + DropFileName(name) + "\a\a\a");
      break;
    case Missing::kRunError:
      plat::RunError(error, DropFileName(name));
  }
  plat::Halt(0);
}

std::string FileName(const Source& source, int node) {
  if (source.kind == K::kCommandLine) return "";
  return source.nameOfNode ? source.nameOfNode(node) : source.name;
}

DropCaller Read(const Source& source) {
  if (source.kind == K::kCommandLine) return source.fromLines(DoorParams);
  std::string name = FileName(source, Session.NodeNumber);
  if (source.kind == K::kRecord) {
    int error = plat::kFileNotFound;
    auto record = ReadDropRecord(name, source.size, &error);
    if (!record) ReportMissing(source, name, error);
    return source.fromRecord(*record);
  }
  auto lines = ReadDropLines(name, source.size);
  if (!lines) ReportMissing(source, name, plat::kFileNotFound);
  return source.fromLines(*lines);
}

}  // namespace

uint8_t BbsTypeNamed(std::string_view word) {
  for (const auto& t : kBbsTypes)
    for (const char* w : t.words)
      if (w && word == w) return t.type;
  return kBbsNone;
}

std::string BbsTypeDropFile(uint8_t type, int node) {
  const BbsType* t = TypeOf(type);
  return t ? FileName(t->source, node) : "";
}

void DoorReadCallerDataOf(uint8_t type) {
  const BbsType* t = TypeOf(type);
  if (!t) {
    DoorLocalWriteLn("^G^GInvalid BBS Software type");
    plat::Halt(255);
  }
  ApplyDropCaller(Read(t->source));
}

void DoorReadCallerData() { DoorReadCallerDataOf(Session.BbsType); }
