#include "kit/sysop_shell.h"

#include <string>

#include "kit/fossil.h"
#include "kit/session.h"
#include "kit/video.h"
#include "platform/devices.h"
#include "platform/exec.h"

void DoorSysopShell() {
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
