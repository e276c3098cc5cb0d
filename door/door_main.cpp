#include "door/door_main.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "door/archive_view.h"
#include "door/area_menu.h"
#include "door/door_config.h"
#include "door/door_state.h"
#include "door/node_files.h"
#include "kit/ansi_local.h"
#include "kit/config_report.h"
#include "kit/default_hooks.h"
#include "kit/door_start.h"
#include "kit/fossil.h"
#include "kit/input.h"
#include "kit/key_pause.h"
#include "kit/local_text.h"
#include "kit/output.h"
#include "kit/session.h"
#include "kit/session_log.h"
#include "kit/show_file.h"
#include "kit/status_line.h"
#include "launcher/swap.h"
#include "platform/console.h"
#include "platform/devices.h"
#include "platform/exec.h"
#include "platform/files/exit_chain.h"
#include "platform/line.h"
#include "platform/line_open.h"
#include "platform/node_lock.h"
#include "platform/spy_console.h"

namespace {

constexpr int kWelcomePauseMs = 10000;
// A second door of a node number that runs in this folder already.
constexpr int kNodeBusyExitCode = 252;

void AnsiCheck() {
  if (Session.Graphics >= 3) return;
  DoorWriteLn("Lumadex requires you to support ANSI but you don't have it turned on.");
  DoorWriteLn("");
  DoorWrite("Can your system support ANSI ? ");
  uint8_t key = DoorReadKey();
  if (key == 'Y' || key == 'y') return;
  DoorWriteLn("This Door requires ANSI support.");
  DoorWriteLn("Exiting.");
  plat::Halt(0);
}

void StartSwapping() {
  if (Session.SwapFileName.empty()) return;
  // Named now that the node's number is known: each node of the folder
  // swaps to a file of its own.
  Session.SwapFileName = NodeSwapFileName(Session.SwapFileName, Session.NodeNumber);
  // The whole arena is the swapped region; the launcher saves it up to its
  // top at each run.
  if (SwapInit(Session.SwapFileName)) {
    Hooks.OnSysopShell = SwappedSysopShell;
  } else {
    DoorLocalWriteLn("Could not initialize swap file .. swapping disabled");
    Session.SwapFileName.clear();
  }
}

// --free-node[=LAST]: a door started for each connection (a telnet gallery
// under inetd or systemd) takes the first node number from 1 to LAST that no
// door of its folder runs as. Taken off the command line before the kit
// reads it; the last node number, or 0 without the option.
constexpr std::string_view kFreeNodeOption = "--free-node";
constexpr int kLastNodeNumber = 255;

int TakeFreeNodeOption(std::vector<char*>& args) {
  int last = 0;
  for (size_t i = 1; i < args.size();) {
    std::string_view a = args[i];
    if (a == kFreeNodeOption) {
      last = kLastNodeNumber;
    } else if (a.starts_with(kFreeNodeOption) && a[kFreeNodeOption.size()] == '=') {
      std::string_view n = a.substr(kFreeNodeOption.size() + 1);
      auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), last);
      if (ec != std::errc() || end != n.data() + n.size() || last < 1 || last > kLastNodeNumber) {
        std::fprintf(stderr, "lumadex: %s: the last node number must be 1 to %d\n", args[i], kLastNodeNumber);
        std::exit(1);
      }
    } else {
      ++i;
      continue;
    }
    args.erase(args.begin() + static_cast<long>(i));
  }
  return last;
}

plat::ExitProc exitBeforeLock = nullptr;

void UnlockOnExit() {
  plat::ExitProcedure = exitBeforeLock;
  plat::UnlockNode();
}

int lastFreeNode = 0;  // --free-node's last node number, 0 without it

// The caller of a refused door hears that the node is busy, on the line its
// BBS handed it, said once as it is, before the line is opened. A line the
// door would reach by its name (a serial port, an address) is the node's,
// and so the running door's: nothing goes there, and neither does anything
// go to a connection or terminal that the running door noted as its own
// (its BBS started the node's door twice on one call).
void SayNodeBusy(int heldNode) {
  plat::LineSpec device;
  std::string error;
  if (Session.LocalMode || !plat::ParseComDevice(Session.ComDevice, device, error)) return;
  int fd = plat::HandedLineFd(device);
  if (fd < 0 || (heldNode >= 0 && plat::NodeLineIs(heldNode, fd))) return;
  plat::SayOnHandedLine(device, "This node is busy, please call again later.\r\n");
}

// A line that waits on its port for its caller (listen:) is the node's
// while it waits: a second door cannot bind that port. Its door takes the
// node once the caller is there.
bool WaitsForItsCaller() {
  plat::LineSpec device;
  std::string error;
  return !Session.LocalMode && plat::ParseComDevice(Session.ComDevice, device, error) &&
         device.kind == plat::LineSpec::Kind::kListen;
}
bool nodeAfterCaller = false;

void HoldNode() {
  exitBeforeLock = plat::ExitProcedure;
  plat::ExitProcedure = UnlockOnExit;
}

// Nodes of one folder keep apart by their numbers: a second door of the same
// node number would share the batch file, the swap file, the work folder
// and the caller's line with the first, and is refused before it touches
// any of them: before its line is opened (no port bound, no modem line
// opened, no telnet offer, nothing read). The caller hears that the node is
// busy, the sysop why.
void LockNodeFiles() {
  std::string error;
  bool locked;
  int heldNode = -1;
  if (lastFreeNode > 0 && !Session.LocalMode) {
    int node = plat::LockFreeNode(1, lastFreeNode, error);
    locked = node > 0;
    if (locked) Session.NodeNumber = static_cast<uint8_t>(node);
  } else {
    locked = plat::LockNode(Session.NodeNumber, error);
    heldNode = Session.NodeNumber;
  }
  if (!locked) {
    DoorLocalWriteLn(error);
    SayNodeBusy(heldNode);
    plat::Halt(kNodeBusyExitCode);
  }
  if (heldNode >= 0 && WaitsForItsCaller()) {
    plat::UnlockNode();
    nodeAfterCaller = true;
    return;
  }
  HoldNode();
}

// The node of a door that waited for its caller: taken now, and refused as
// ever when another door took it meanwhile (this caller is the door's own).
void LockNodeAfterCaller() {
  std::string error;
  if (!plat::LockNode(Session.NodeNumber, error)) {
    DoorLocalWriteLn(error);
    DoorWriteRemote("This node is busy, please call again later.\r\n");
    plat::Halt(kNodeBusyExitCode);
  }
  HoldNode();
}

// The sysop's console of a headless node: lumadex --spy N watches it.
void PublishForSpies() {
  std::string where, error;
  auto logEvent = [](const std::string& event) { DoorLog(event); };
  if (plat::PublishLocalConsole(Session.NodeNumber, where, error, logEvent)) {
    DoorLog("sysop's console published at " + where);
    return;
  }
  // Said where a headless node's sysop looks: the log and standard error.
  plat::ReportToStderrWhenHeadless("The sysop's console is not published: " + error);
  DoorLog("sysop's console not published: " + error);
}

// A configuration error stops the door before it has opened its log: the
// log the door's configuration names is opened for the report.
void OpenConfiguredLog() {
  std::string log = DoorConfigLogFile(DoorConfigName());
  if (!log.empty()) DoorLogOpen(log);
}

}  // namespace

int DoorMain(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  lastFreeNode = TakeFreeNodeOption(args);
  AnsiReset();
  DoorKitInit();
  Hooks.OnNodeKnown = LockNodeFiles;
  OpenLogForConfigStop = OpenConfiguredLog;
  // Every child gets the terminal: the local display steps aside.
  plat::SetExecAround(plat::SuspendLocalConsole, plat::ResumeLocalConsole);
  ResetDoorConfig();
  InsideArchive = false;
  DoorStart("Lanthorn.Ctl", static_cast<int>(args.size()), args.data());
  if (DoorCarrierGone()) return 0;
  if (nodeAfterCaller) LockNodeAfterCaller();
  // A second door of this node sees which line the caller is on.
  if (plat::Line* line = FossilLine()) plat::NoteNodeLine(line->PollFd());
  StartSwapping();
  InstallReleaseSwapOnExit();
  Session.PagingOn = false;
  plat::Dev().screen->SetWindow(1, 1, 80, Session.LocalMode ? Session.ScreenLines : Session.ScreenLines - 1);
  Session.DoorName = "Lumadex";
  ReadDoorConfig(DoorConfigName());
  if (!Config.LogFile.empty()) DoorLogOpen(Config.LogFile);
  DoorLogSessionStart();
  if (!Session.LocalMode) PublishForSpies();
  DoorLocalColor(7);
  DoorLocalBackground(0);
  plat::Dev().screen->ClrScr();
  if (!Session.LocalMode) DoorWriteRemote("Lumadex Version 1.03\r\n");
  Session.StatusLineOn = !Session.LocalMode;
  Session.PagingOn = false;
  AnsiCheck();
  if (!Config.WelcomeFile.empty()) {
    DoorClearScreen();
    DoorShowFile(Config.WelcomeFile);
    DoorWriteLn("");
    // The area list clears the screen: the welcome stays until the caller
    // has read it (a key) or for kWelcomePauseMs.
    DoorPauseForKey(kWelcomePauseMs);
  }
  Session.Graphics = 3;
  Session.LocalAnsi = true;
  DisplaySpeed = 250;
  PictureBaud = Session.EmulateBaud;
  if (!Session.LocalMode) DoorUpdateStatusLine();
  RunAreas();
  DoorSetBackground(0);
  DoorClearScreen();
  if (!Config.ClosingString.empty()) DoorWriteLn(Config.ClosingString);
  return 0;
}
