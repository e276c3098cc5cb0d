#include "door/area_menu.h"

#include "door/browse_area.h"
#include "door/find_area.h"
#include "door/version_screen.h"
#include "kit/door_start.h"
#include "kit/input.h"
#include "kit/output.h"
#include "kit/session.h"
#include "kit/show_file.h"
#include "kit/text_util.h"

AreaRecord* SelectedArea = nullptr;

namespace {

// The built-in list: "[", the number, "] " and the title, in colours.
void ShowBuiltInList() {
  DoorClearScreen();
  Session.PagingOn = true;
  for (AreaRecord* a = Config.AreaList.Head; a; a = a->Next) {
    DoorSetColor(12);
    DoorWrite("[");
    DoorSetColor(15);
    DoorWrite(IntToText(a->Number));
    DoorSetColor(12);
    DoorWrite("] ");
    DoorSetColor(2);
    DoorWriteLn(std::string(a->Description));
    DoorSetColor(Session.NormalForeground);
  }
  Session.PagingOn = false;
  DoorWriteLn("");
  if (Config.Find) {
    DoorSetColor(12);
    DoorWrite("[");
    DoorSetColor(15);
    DoorWrite("F");
    DoorSetColor(12);
    DoorWrite("] ");
    DoorSetColor(2);
    DoorWriteLn("Find pictures in every area by name, title, artist or group");
    DoorSetColor(Session.NormalForeground);
    DoorWriteLn("");
  }
}

}  // namespace

int16_t ConfigParamIndex() {
  for (size_t i = 2; i <= DoorParams.size(); ++i) {
    const std::string& p = DoorParams[i - 1];
    if (p.empty() || p[0] != '/') return static_cast<int16_t>(i);
  }
  return 0;
}

std::string DoorConfigName() {
  int16_t k = ConfigParamIndex();
  if (k > 0) return DoorParams[k - 1];
  std::string candidate = "Lumadex" + IntToText(Session.NodeNumber) + ".ctl";
  return FileExists(candidate) ? candidate : "Lumadex.ctl";
}

bool SelectArea(int16_t number) {
  AreaRecord* found = nullptr;
  for (AreaRecord* a = Config.AreaList.Head; a; a = a->Next)
    if (number >= 0 && static_cast<uint16_t>(a->Number) == static_cast<uint16_t>(number)) found = a;
  if (!found) {
    DoorWriteLn("Invalid area number");
    return false;
  }
  SelectedArea = found;
  return true;
}

void AreaMenu() {
  // The sysop's list would stand in for the caller's only when the caller
  // is known to be the sysop; nothing tells that, so it never does.
  const std::string& listFile = Config.SysopCaller && !Config.SysopAreaListFile.empty()
                                    ? Config.SysopAreaListFile
                                    : Config.UserAreaListFile;
  std::string answer = "L";
  for (;;) {
    if (!answer.empty() && answer[0] == 'L') {
      if (!listFile.empty()) DoorShowFile(listFile);
      else ShowBuiltInList();
    }
    DoorWrite(Config.Find ? "Area number, [L]ist, [F]ind, [V]ersion, [Q]uit Lumadex ? "
                          : "Area number, [L]ist, [V]ersion, [Q]uit Lumadex ? ");
    answer = UpperText(DoorReadLine());
    if (answer == "Q") return;
    if (Config.Find && answer == "F") {
      if (FindAndBrowse()) {
        DoorClearScreen();
        answer = "L";
      }
      continue;
    }
    if (!answer.empty() && answer[0] == 'V') {
      ShowVersion();
      continue;
    }
    if (!answer.empty() && answer[0] == 'L') continue;
    int32_t n = TextToNumber(answer);
    if (n != 0 && SelectArea(static_cast<int16_t>(n))) return;
  }
}

void RunAreas() {
  if (Config.AreaList.Head && Config.AreaList.Head == Config.AreaList.Tail) {
    BrowseArea(Config.AreaList.Head);
    return;
  }
  SelectedArea = nullptr;
  DoorWriteLn("Select desired picture area or Q to quit");
  AreaMenu();
  while (SelectedArea) {
    BrowseArea(SelectedArea);
    DoorClearScreen();
    SelectedArea = nullptr;
    AreaMenu();
  }
}
