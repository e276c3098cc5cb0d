#include "kit/drop/door_sys.h"

#include "kit/drop/reader.h"
#include "kit/output.h"
#include "kit/session.h"
#include "kit/text_util.h"
#include "platform/files/exit_chain.h"

void DoorReadDoorSys() {
  auto lines = ReadDropLines("DOOR.SYS", 20);
  if (!lines) {
    DoorLocalWriteLn("\a\aError in opening \"DOOR.SYS\"");
    plat::Halt(0);
  }
  const std::vector<std::string>& l = *lines;
  DoorSession& s = Session;
  s.LocalMode = false;
  s.ComPort = DropPortDigit(l[0]);
  if (s.ComPort == 0) s.LocalMode = true;
  s.CallerBaud = DropNumber(l[4]);
  if (s.CallerBaud == 0) s.LocalMode = true;
  DropSetUserName(l[9]);
  s.AccessLevel = DropClamped<uint16_t>(DropNumber(l[14]));
  s.TimeLeft = DropClamped<int16_t>(DropNumber(l[18]));
  s.Graphics = UpperText(l[19]) == "GR" ? 3 : 1;
}
