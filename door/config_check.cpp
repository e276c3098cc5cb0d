#include "door/config_check.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "door/area_menu.h"
#include "door/config_words.h"
#include "door/door_config.h"
#include "door/node_command.h"
#include "kit/ansi_local.h"
#include "kit/config_report.h"
#include "kit/default_hooks.h"
#include "kit/door_start.h"
#include "kit/drop/bbs_types.h"
#include "kit/drop/reader.h"
#include "kit/kit_config.h"
#include "kit/session.h"
#include "kit/session_log.h"
#include "kit/text_util.h"
#include "lumacmd/command_search.h"
#include "platform/devices.h"
#include "platform/files/dos_files.h"
#include "platform/files/exit_chain.h"
#include "platform/files/run_error.h"
#include "platform/screen.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage = "usage: lumadex --check [NODE] [CONFIG]";

// The drop file a BBS type reads, "" for the types that take the caller
// from the command line.
std::string DropFileFor(uint8_t type, int node) { return UpperText(BbsTypeDropFile(type, node)); }

std::string stopReport;
void KeepReport(const std::string& line) { stopReport = line; }

// The drop file, read as the door would when it is there (it is written
// for each call); a file the door would stop on is a problem.
void CheckDropFile(const std::string& kitFileRead) {
  if (Session.BbsType == kBbsNone) {
    ConfigNotice(kitFileRead, 0, "no BBSTYPE: the door refuses every caller (Invalid BBS Software type)");
    return;
  }
  std::string name = DropFileFor(Session.BbsType, Session.NodeNumber);
  if (name.empty()) return;
  std::string dos = DropFileName(name);
  if (!FileExists(dos)) return;
  stopReport.clear();
  plat::SetReportSink(KeepReport);
  try {
    DoorReadCallerData();
  } catch (const plat::HaltRequest& halt) {
    std::string why = stopReport;
    if (why.empty()) {
      const plat::Screen& s = *plat::Dev().screen;
      for (int y = 1; y <= s.Lines(); ++y)
        if (!s.RowText(y).empty()) why = s.RowText(y);
    }
    while (!why.empty() && (why.front() == '\a' || why.front() == ' ')) why.erase(0, 1);
    ConfigStopProblem(dos, 0, "the door stops on this drop file: " + why);
  }
  plat::SetReportSink(nullptr);
}

bool IsFolder(const std::string& host) {
  std::error_code ec;
  return !host.empty() && fs::is_directory(host, ec);
}

// A folder the door can create files in, tried for real with a file made
// and taken away again: permission bits say nothing for root, and nothing
// of a file system that refuses every new file.
bool Writable(const std::string& folder) {
  std::string probe = folder + "/.lumadex-check-XXXXXX";
  int fd = mkstemp(probe.data());
  if (fd < 0) return false;
  close(fd);
  unlink(probe.c_str());
  return true;
}

// An existing file the door can append to, opened as the log opens it.
bool Appendable(const std::string& file) {
  int fd = open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  close(fd);
  return true;
}

void CheckAreas() {
  const std::string& file = Config.FileRead;
  for (const AreaRecord* a = Config.AreaList.Head; a; a = a->Next) {
    std::string area = "area " + IntToText(a->Number) + ": ";
    std::string folder = plat::HostPath(a->Directory);
    if (!IsFolder(folder)) {
      ConfigNotice(file, a->Line, area + "its folder " + DoorLogFileName(a->Directory) + " is missing");
      continue;
    }
    std::string list = plat::HostPath(a->ListFile);
    std::error_code ec;
    if (list.empty() || !fs::is_regular_file(list, ec))
      ConfigNotice(file, a->Line, area + "its listing " + DoorLogFileName(a->ListFile) + " is missing");
  }
}

// The program each unpacker line starts, found as the command interpreter
// would find it: beside it, then on PATH.
void CheckUnpackers() {
  const std::string& file = Config.FileRead;
  std::vector<std::string> folders = lumacmd::SearchFolders();
  for (const UnpackerRecord* u = Config.UnpackerList.Head; u; u = u->Next) {
    std::string program = SplitFirstWord(std::string(u->Command)).first;
    if (program.empty()) continue;  // told when it was read
    if (lumacmd::FindExternal(program, folders).empty())
      ConfigNotice(file, u->Line, "UNPACKER " + std::string(u->Name) + ": " + program + " is not found on PATH");
  }
}

// A folder the door writes into: there and writable, or to be made in a
// writable folder.
void CheckWritableFolder(const std::string& keyword, const std::string& name, int line) {
  std::string host = plat::HostPath(name);
  std::string shown = DoorLogFileName(name);
  if (IsFolder(host)) {
    if (!Writable(host)) ConfigNotice(Config.FileRead, line, keyword + " " + shown + " cannot be written");
    return;
  }
  std::error_code ec;
  if (!host.empty() && fs::exists(host, ec)) {
    ConfigNotice(Config.FileRead, line, keyword + " " + shown + " is not a folder");
    return;
  }
  std::string parent = fs::path(fs::absolute(host.empty() ? name : host, ec)).parent_path().string();
  if (host.empty() || !IsFolder(parent) || !Writable(parent))
    ConfigNotice(Config.FileRead, line, keyword + " " + shown + " does not exist and cannot be made");
}

void CheckLogFile() {
  if (Config.LogFile.empty()) return;
  std::string host = DoorLogPath(Config.LogFile, Session.NodeNumber);
  std::string shown = host.empty() ? Config.LogFile : DoorLogFileName(host);
  std::error_code ec;
  if (!host.empty() && fs::exists(host, ec)) {
    if (!fs::is_regular_file(host, ec) || !Appendable(host))
      ConfigNotice(Config.FileRead, Config.LogFileLine, "LOGFILE " + shown + " cannot be written");
    return;
  }
  std::string parent = host.empty() ? std::string() : fs::absolute(host, ec).parent_path().string();
  if (!IsFolder(parent) || !Writable(parent))
    ConfigNotice(Config.FileRead, Config.LogFileLine, "LOGFILE " + shown + " cannot be made: its folder is missing or not writable");
}

}  // namespace

int DoorConfigCheck(const std::vector<std::string>& args) {
  NodeCommand command;
  if (!ReadNodeCommand(args, kUsage, &command)) return 2;
  StartAsNode(command);
  ConfigCheckBegin();
  std::string kitFile = KitConfigVariant("Lanthorn.Ctl", command.node);
  if (kitFile.empty() || !FileExists(kitFile)) kitFile = "Lanthorn.Ctl";
  DoorReadKitConfig("Lanthorn.Ctl");
  if (FileExists(kitFile)) CheckDropFile(kitFile);
  ReadDoorConfig(DoorConfigName());
  if (!Config.FileRead.empty()) {
    CheckAreas();
    CheckUnpackers();
    if (!Config.ArchiveDir.empty()) CheckWritableFolder("ARCHIVEDIR", Config.ArchiveDir, Config.ArchiveDirLine);
    if (!Config.FindIndex.empty()) CheckWritableFolder("FINDINDEX", Config.FindIndex, Config.FindIndexLine);
    CheckLogFile();
  }
  std::vector<ConfigProblem> problems = ConfigCheckEnd();
  // File by file in the order they were read, each from its top.
  std::vector<std::string> files;
  for (const ConfigProblem& p : problems)
    if (std::find(files.begin(), files.end(), p.file) == files.end()) files.push_back(p.file);
  std::stable_sort(problems.begin(), problems.end(), [&](const ConfigProblem& a, const ConfigProblem& b) {
    auto fa = std::find(files.begin(), files.end(), a.file), fb = std::find(files.begin(), files.end(), b.file);
    return fa != fb ? fa < fb : a.line < b.line;
  });
  for (const ConfigProblem& p : problems) std::fprintf(stderr, "%s\n", ConfigProblemText(p).c_str());
  return problems.empty() ? 0 : 1;
}
