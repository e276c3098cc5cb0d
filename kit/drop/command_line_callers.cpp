#include "kit/drop/command_line_callers.h"

#include <string>

#include "kit/door_start.h"
#include "kit/output.h"
#include "kit/session.h"
#include "kit/text_util.h"
#include "platform/files/exit_chain.h"

namespace {

constexpr size_t kParamBound = 80;

std::string Param(size_t i) { return Bounded(UpperText(DoorParams[i]), kParamBound); }

void ApplySwitch(char letter, const std::string& value) {
  DoorSession& s = Session;
  int32_t n = TextToNumber(value);
  switch (letter) {
    case 'B': s.CallerBaud = n; break;
    case 'P': s.ComPort = static_cast<uint8_t>(n + 1); break;
    case 'T': s.TimeLeft = static_cast<int16_t>(n); break;
    case 'N': {
      size_t bar = value.find('_');
      s.UserFirstName = Bounded(value.substr(0, bar), kNameBound);
      s.UserLastName = bar == std::string::npos ? "" : Bounded(value.substr(bar + 1), kNameBound);
      break;
    }
    case 'S': s.AccessLevel = static_cast<uint16_t>(n); break;
    case 'M': s.MaxTime = static_cast<int16_t>(n); break;
    case 'G': s.Graphics = static_cast<int16_t>(n > 0 ? 3 : n); break;
    default: break;
  }
}

void SetLocalFromLine() { Session.LocalMode = Session.CallerBaud == 0 || Session.ComPort == 0; }

}  // namespace

void DoorReadLineA() {
  DoorSession& s = Session;
  s.CallerBaud = -1;
  s.AccessLevel = 50;
  for (size_t i = 0; i < DoorParams.size(); ++i) {
    std::string p = Param(i);
    if (p.size() < 2 || (p[0] != '-' && p[0] != '/')) continue;
    ApplySwitch(p[1], p.substr(2));
  }
  if (s.CallerBaud < 0) {
    DoorLocalWriteLn("\aInvalid / Missing -B value");
    plat::Halt(0);
  }
  SetLocalFromLine();
}

void DoorReadLineB() {
  DoorSession& s = Session;
  s.CallerBaud = -1;
  s.AccessLevel = 50;
  size_t n = DoorParams.size();
  if (n >= 1) s.ComPort = static_cast<uint8_t>(TextToNumber(Param(0)));
  if (n >= 2) s.CallerBaud = TextToNumber(Param(1));
  if (n >= 3) s.TimeLeft = static_cast<int16_t>(TextToNumber(Param(2)));
  if (n >= 4) s.MaxTime = static_cast<int16_t>(TextToNumber(Param(3)));
  if (s.CallerBaud < 0) {
    DoorLocalWriteLn("\aInvalid baud rate specified");
    plat::Halt(0);
  }
  SetLocalFromLine();
}
