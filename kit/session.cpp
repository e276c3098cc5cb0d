#include "kit/session.h"

DoorSession Session;
DoorHooks Hooks;

void DoorSetDefaults() {
  DoorSession& s = Session;
  for (int i = 0; i < 16; ++i) s.ForegroundRemap[i] = static_cast<uint8_t>(i);
  for (int i = 0; i < 8; ++i) s.BackgroundRemap[i] = static_cast<uint8_t>(i);
  s.Quiet = false;
  s.ColorScreen = true;
  s.ComPort = 0;
  s.Graphics = 0;
  s.SysopFirstName = "THE";
  s.SysopLastName = "SYSOP";
  s.BbsName = "A LANTHORN BBS";
  s.UserFirstName.clear();
  s.UserLastName.clear();
  s.BbsType = 0;
  s.LockedBaud = 0;
  s.NormalForeground = 7;
  s.NormalBackground = 0;
  s.StatusForeground = 0;
  s.StatusBackground = 7;
  s.ChatUserColor = 9;
  s.ChatSysopColor = 14;
  s.StatusLineOn = true;
  s.PromptColors = {0, 7, 15};
  s.HighlightColor = 15;
  s.FilterAllowed = false;
  s.Lines43 = false;
  s.Restore25OnExit = false;
  s.SwapFileName.clear();
  s.SysopShellOn = false;
  s.IceColors = true;
}

void DoorSessionClear() {
  Session = DoorSession{};
  Hooks = DoorHooks{};
}
