#include "kit/sysop_shell.h"

#include <string>

#include "kit/line_life.h"
#include "kit/output.h"
#include "kit/session.h"
#include "kit/session_log.h"
#include "kit/status_line.h"
#include "kit/video.h"
#include "platform/devices.h"
#include "platform/exec.h"

void DoorSysopShellKey() {
  if (!Session.SysopShellOn) {
    DoorLog("sysop's shell refused: SYSOPSHELL is off in Lanthorn.Ctl");
    DoorStatusNotice("Alt-D: no shell (SYSOPSHELL ON in Lanthorn.Ctl allows it)");
    return;
  }
  DoorWriteLn("");
  DoorWriteLn("Sysop dropping to Dos, please stand-by....");
  DoorSysopShell();
  Session.IdleCountdown = Session.IdleTime;
}

void DoorSysopShell() {
  // The shell gets the sysop's terminal; with none (the caller may be on
  // the door's standard streams) there is nobody to give one to.
  if (plat::Dev().keyboard->Absent()) return;
  SaveScreen();
  if (!Session.LocalMode) FossilSuspend();
  plat::Display& display = *plat::Dev().display;
  display.Suspend();
  if (Hooks.OnSysopShell) Hooks.OnSysopShell();
  display.Resume();
  CursorNormal();
  if (!Session.LocalMode) FossilResume();
  RestoreScreen();
  plat::Present(true);
}

void DoorRunComspec() {
  std::string comspec = plat::ComspecPath();
  if (comspec.empty()) return;
  plat::ExecProgram(comspec, "");
}
