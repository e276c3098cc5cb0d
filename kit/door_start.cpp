#include "kit/door_start.h"

#include "kit/com_port_info.h"
#include "kit/drop/bbs_types.h"
#include "kit/fossil.h"
#include "kit/input.h"
#include "kit/kit_config.h"
#include "kit/line_life.h"
#include "kit/local_screen.h"
#include "kit/local_text.h"
#include "kit/output.h"
#include "kit/session.h"
#include "kit/terminal_choice.h"
#include "kit/text_util.h"
#include "platform/console.h"
#include "platform/devices.h"
#include "platform/line_open.h"
#include "platform/exec.h"
#include "platform/files/exit_chain.h"

namespace {

void ShowHelp() {
  LocalScreen().ClrScr();
  DoorLocalWriteLn("");
  DoorLocalWriteLn("   Lanthorn -=- Command Line options");
  DoorLocalWriteLn("");
  DoorLocalWriteLn("       /L - Local mode");
  DoorLocalWriteLn("       /M - Maintenance (optional)");
  DoorLocalWriteLn("       /S - Sysop Fast-Logon");
  DoorLocalWriteLn("");
  plat::Halt(0);
}

// The console's own line editing, on the local keyboard only.
std::string ReadLocalLine(size_t limit) {
  std::string s;
  plat::Keyboard& keys = *plat::Dev().keyboard;
  if (keys.Absent()) {
    DoorLocalWriteLn("");
    return s;
  }
  for (;;) {
    int k = DoorLocalKey();
    if (k == 0) {
      keys.ReadKey();  // extended keys do not edit
      continue;
    }
    if (k == '\r' || k == '\n') break;
    if (k == 8) {
      if (!s.empty()) {
        s.pop_back();
        LocalScreen().Write("\b \b");
      }
    } else if (k >= 32 && s.size() < limit) {
      s += static_cast<char>(k);
      LocalScreen().Write(static_cast<uint8_t>(k));
    }
  }
  DoorLocalWriteLn("");
  return s;
}

void SetName(const std::string& full) {
  auto [first, rest] = SplitFirstWord(full);
  Session.UserFirstName = Bounded(first == " " ? "" : first, kNameBound);
  Session.UserLastName = Bounded(rest, kNameBound);
}

void ReadTime() {
  plat::TimeOfDay t = plat::Dev().clock->Now();
  Session.StartTime = {static_cast<uint16_t>(t.hour), static_cast<uint16_t>(t.minute),
                       static_cast<uint16_t>(t.second), static_cast<uint16_t>(t.hundredths)};
  Session.LastSecond = static_cast<uint16_t>(t.second);
}

// The caller's line is on the terminal the door was started on (stdio, or
// COMDEVICE naming that very terminal): that terminal is the caller's, and
// so neither the sysop's screen nor the sysop's keyboard, and no child
// program may write to it.
bool CallerOnStandardIo() {
  plat::LineSpec device;
  std::string error;
  return plat::ParseComDevice(Session.ComDevice, device, error) && plat::LineSharesStandardIo(device);
}

void LocalWindow() {
  LocalScreen().SetWindow(1, 1, plat::Screen::kColumns, Session.ScreenLines - 1);
}

}  // namespace

void DoorStart(std::string_view kitConfigName, int argc, char** argv) {
  DoorSession& s = Session;
  DoorParams.assign(argv + (argc > 0 ? 1 : 0), argv + argc);
  bool tooLittleTime = false;

  LocalScreen().ClrScr();
  s.ScreenLines = 25;
  s.NodeNumber = 0;
  s.PendingKey = 0;
  s.FossilActive = false;
  s.CarrierLost = false;
  DoorInstallExitHandler();
  s.DoorName = "Lanthorn";
  s.StatusRedraw = true;
  s.FilterOn = s.FilterShown = false;
  s.BbsPath.clear();
  s.MaxTime = 0;
  s.MinTime = 2;
  s.IdleTime = 180;
  s.TimeLeft = 10;
  LocalScreen().ClrScr();
  LocalWindow();
  DoorLocalColor(7);
  DoorLocalBackground(0);

  std::string p1 = DoorParams.empty() ? "" : UpperText(DoorParams[0]);
  if (DoorHasParam("?") || DoorHasParam("/?")) ShowHelp();
  if (p1.size() == 1 && p1 != "/") s.NodeNumber = static_cast<uint8_t>(TextToNumber(p1));
  ReadTime();

  if (DoorHasParam("/R") || DoorHasParam("RESTART") || DoorHasParam("RELOAD")) {
    plat::ClaimLocalConsole();
    DoorSetDefaults();
    Hooks.OnRestart(s.NodeNumber);
    DoorReadKitConfig(kitConfigName);
  } else if (DoorHasParam("/L") || DoorHasParam("LOCAL") || DoorHasParam("/S") ||
             DoorHasParam("SYSOP")) {
    plat::ClaimLocalConsole();
    s.NodeNumber = 0;
    DoorSetDefaults();
    // The sysop started this session at this terminal: the shell is the
    // sysop's own unless Lanthorn.Ctl says SYSOPSHELL OFF.
    s.SysopShellOn = true;
    DoorReadKitConfig(kitConfigName);
    LocalWindow();
    s.LocalMode = true;
    s.Graphics = 3;
    s.LocalAnsi = true;
    s.TimeLeft = 120;
    s.AccessLevel = 1024;
    s.CallerBaud = 0;
    LocalScreen().ClrScr();
    DoorLocalWriteLn("Local mode operation enabled.");
    DoorLocalWriteLn("");
    if (DoorHasParam("/S") || DoorHasParam("SYSOP")) {
      s.UserFirstName = s.SysopFirstName;
      s.UserLastName = s.SysopLastName;
      DoorLocalWriteLn("Sysop Fast-Logon. Assuming user name of : " + s.UserFirstName + " " +
                       s.UserLastName);
    } else {
      DoorLocalWriteLn("Please enter your full name:");
      DoorLocalWrite(">");
      s.TypeAhead = ReadLocalLine(kTypeAheadBound);
      SetName(s.TypeAhead);
      s.TypeAhead.clear();
    }
  } else if (!p1.empty() && p1[0] == '/') {
    plat::ClaimLocalConsole();
    s.LocalMode = true;
    s.UserFirstName = "SYSTEM";
    s.UserLastName = "MAINT";
    s.TimeLeft = 120;
    s.Graphics = 3;
    s.LocalAnsi = true;
  } else {
    DoorSetDefaults();
    DoorReadKitConfig(kitConfigName);
    LocalWindow();
    if (s.BbsType == kBbsNone || s.BbsType == 3) {
      DoorLocalWriteLn("^G^GInvalid BBS Software type");
      plat::Halt(255);
    }
    DoorReadCallerData();
    // Nothing has been drawn on the terminal yet: whether it is the
    // sysop's is known only now.
    if (!s.LocalMode && CallerOnStandardIo()) {
      plat::HeadlessConsole();
      plat::SetChildStdioToNull(true);
    } else {
      plat::ClaimLocalConsole();
    }
    if (s.MaxTime > 0 && s.MaxTime < s.TimeLeft) s.TimeLeft = s.MaxTime;
    if (s.Graphics > 3) s.Graphics = 3;
    if (s.Graphics < 1) s.Graphics = 1;
    if (s.LocalMode) s.LocalAnsi = true;
    DoorShowComPortInfo();
    tooLittleTime = s.TimeLeft < s.MinTime && s.MinTime > 0;
  }

  if (Hooks.OnNodeKnown) Hooks.OnNodeKnown();
  if (s.Graphics >= 3) {
    s.AnsiColors = true;
    s.LocalAnsi = true;
  } else {
    s.AnsiColors = false;
  }
  if (!s.LocalMode) {
    FossilOpen();
    // A line that waited for its caller (listen:) starts the caller's
    // clock when the caller is there.
    plat::LineSpec device;
    std::string error;
    if (plat::ParseComDevice(s.ComDevice, device, error) && device.kind == plat::LineSpec::Kind::kListen)
      ReadTime();
    DoorChooseTerminal();
  }
  s.CurrentForeground = s.NormalForeground;
  s.CurrentBackground = s.NormalBackground;
  DoorSetColor(s.NormalForeground);
  DoorSetBackground(s.NormalBackground);
  // Refused only now that the line is open, so the caller reads why.
  if (tooLittleTime) {
    DoorWriteLn("You don't have enough time left to use this door");
    plat::Halt(0);
  }
  s.PagingOn = true;
  s.LineCount = 1;
  s.TimeLimitOn = true;
  s.TimeCredit = 0;
  s.TimeOutFile.clear();
  s.UserFirstName = UpperText(s.UserFirstName);
  s.UserLastName = UpperText(s.UserLastName);
  s.TypeAheadAllowed = true;
  s.TypeAhead.clear();
  DoorLocalWriteLn("Lanthorn Version R2.72S; 12-01-90");
  s.IdleCountdown = s.IdleTime;
  if (s.Graphics <= 0) s.Graphics = 1;
}
