#include "kit/drop/door32.h"

#include "kit/drop/reader.h"
#include "kit/output.h"
#include "kit/session.h"
#include "kit/text_util.h"
#include "platform/files/exit_chain.h"
#include "platform/line_open.h"

namespace {

enum CommType : int32_t { kCommLocal = 0, kCommSerial = 1, kCommTelnet = 2 };

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

std::string SocketDevice(int32_t handle) {
  bool clean = StartsWith(UpperText(Session.ComDevice), "SOCKET");
  return (clean ? "socket:" : "telnet:") + IntToText(handle);
}

// A COMDEVICE of the sysop's names the line whatever the drop file says;
// "socket" or "telnet" alone only says how to read the handle it gives.
bool SysopNamedLine() {
  std::string device = UpperText(Session.ComDevice);
  return !device.empty() && device != "SOCKET" && device != "TELNET";
}

// Comm type 2 names a socket, but BBS packages on Linux write it for a
// caller they put on the door's standard streams too: with handle 0 (the
// pseudo-terminal), -1 or a number that is no descriptor at all.
std::string TelnetLine(int32_t handle) {
  switch (plat::InheritedHandleKind(handle)) {
    case plat::HandleKind::kSocket:
      return SocketDevice(handle);
    case plat::HandleKind::kTerminal:
    case plat::HandleKind::kPipe:
      return "stdio";
    case plat::HandleKind::kOther:
    case plat::HandleKind::kInvalid:
      break;
  }
  // -1 is how such packages say "no handle"; any other number is a mistake
  // the sysop should hear of.
  if (handle >= 0)
    DoorLocalWriteLn("DOOR32.SYS: handle " + IntToText(handle) + " is not a socket; using standard input/output");
  return "stdio";
}

void ChooseLine(int32_t type, int32_t handle) {
  DoorSession& s = Session;
  if (SysopNamedLine()) return;
  switch (type) {
    case kCommSerial:
      s.ComDevice = handle >= 0 ? "/dev/fd/" + IntToText(handle) : "stdio";
      return;
    case kCommTelnet:
      s.ComDevice = TelnetLine(handle);
      return;
    case kCommLocal:
    default:
      s.ComDevice = "stdio";
      return;
  }
}

}  // namespace

int16_t Door32Minutes(int32_t written, std::string_view bbsId) {
  if (written < 0) return 0;
  if (UpperText(SplitFirstWord(bbsId).first) == "WWIV") return DropClamped<int16_t>(written / 60);
  if (written <= kDoor32MaxMinutes) return static_cast<int16_t>(written);
  int32_t minutes = written / 60;
  return static_cast<int16_t>(minutes > kDoor32MaxMinutes ? kDoor32MaxMinutes : minutes);
}

void DoorReadDoor32() {
  auto lines = ReadDropLines("door32.sys", 11);
  if (!lines) {
    DoorLocalWriteLn("\a\aError in opening \"DOOR32.SYS\"");
    plat::Halt(0);
  }
  const std::vector<std::string>& l = *lines;
  DoorSession& s = Session;
  s.LocalMode = false;
  ChooseLine(DropNumber(l[0]), DropNumber(l[1]));
  s.CallerBaud = DropNumber(l[2]);
  // The real name; a BBS that keeps none writes the alias alone.
  DropSetUserName(l[5].find_first_not_of(' ') != std::string::npos ? l[5] : l[6]);
  s.AccessLevel = DropClamped<uint16_t>(DropNumber(l[7]));
  s.TimeLeft = Door32Minutes(DropNumber(l[8]), l[3]);
  s.Graphics = DropNumber(l[9]) >= 1 ? 3 : 1;
  int32_t node = DropNumber(l[10]);
  if (node >= 1 && node <= 255) s.NodeNumber = static_cast<uint8_t>(node);
}
