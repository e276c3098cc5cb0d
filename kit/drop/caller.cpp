#include "kit/drop/caller.h"

#include <string_view>

#include "kit/local_text.h"
#include "kit/session.h"
#include "kit/text_util.h"
#include "platform/files/exit_chain.h"
#include "platform/line_open.h"

namespace {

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

// A socket handle, but BBS packages on Linux give one for a caller they put
// on the door's standard streams too: handle 0 (the pseudo-terminal), -1 or
// a number that is no descriptor at all.
std::string SocketLine(int32_t handle) {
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

}  // namespace

std::string DropDeviceText(const DropLine& line) {
  switch (line.device) {
    case DropLine::Device::kSerialHandle:
      return line.handle >= 0 ? "/dev/fd/" + IntToText(line.handle) : "stdio";
    case DropLine::Device::kSocketHandle:
      return SocketLine(line.handle);
    case DropLine::Device::kStdio:
    case DropLine::Device::kUnsaid:
      break;
  }
  return "stdio";
}

void ApplyDropCaller(const DropCaller& c) {
  if (!c.refusal.empty()) {
    DoorLocalWriteLn(c.refusal);
    plat::Halt(0);
  }
  DoorSession& s = Session;
  if (c.line.device != DropLine::Device::kUnsaid && !SysopNamedLine()) s.ComDevice = DropDeviceText(c.line);
  if (c.rate) s.CallerBaud = *c.rate;
  if (c.firstName) s.UserFirstName = *c.firstName;
  if (c.lastName) s.UserLastName = *c.lastName;
  if (c.access) s.AccessLevel = *c.access;
  if (c.minutes) s.TimeLeft = *c.minutes;
  if (c.maxMinutes) s.MaxTime = *c.maxMinutes;
  if (c.graphics) s.Graphics = *c.graphics;
  if (c.node) s.NodeNumber = *c.node;
  if (c.bbsName) s.BbsName = *c.bbsName;
  if (c.sysopFirstName) s.SysopFirstName = *c.sysopFirstName;
  if (c.sysopLastName) s.SysopLastName = *c.sysopLastName;
  if (c.line.port) s.ComPort = *c.line.port;
  if (c.line.local) s.LocalMode = *c.line.local;
  if (c.line.localWithoutRateOrPort) s.LocalMode = s.CallerBaud == 0 || s.ComPort == 0;
}
