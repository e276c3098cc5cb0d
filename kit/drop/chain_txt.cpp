#include "kit/drop/chain_txt.h"

#include "kit/drop/reader.h"
#include "kit/output.h"
#include "kit/session.h"
#include "platform/files/exit_chain.h"

namespace {

// "  2712.50": whole seconds before the fraction, to the nearest minute.
int16_t MinutesOfSeconds(std::string_view text) {
  size_t dot = text.find('.');
  if (dot != std::string_view::npos) text = text.substr(0, dot);
  int64_t seconds = DropNumber(text);
  int64_t minutes = seconds >= 0 ? (seconds + 30) / 60 : -((-seconds + 30) / 60);
  return DropClamped<int16_t>(minutes);
}

}  // namespace

void DoorReadChainTxt() {
  auto lines = ReadDropLines("chain.txt", 23);
  if (!lines) {
    DoorLocalWriteLn("\a\aError in opening \"Chain.txt\"");
    plat::Halt(0);
  }
  const std::vector<std::string>& l = *lines;
  DoorSession& s = Session;
  DropSetUserName(l[2]);
  s.AccessLevel = DropClamped<uint16_t>(DropNumber(l[10]));
  s.Graphics = l[13] == "0" ? 1 : 3;
  s.LocalMode = l[14] == "0";
  s.TimeLeft = MinutesOfSeconds(l[15]);
  s.CallerBaud = DropNumber(l[19]);
  s.ComPort = DropClamped<uint8_t>(DropNumber(l[20]));
  s.BbsName = Bounded(l[21], kPathBound);
  size_t space = l[22].find(' ');
  s.SysopFirstName = Bounded(l[22].substr(0, space), kNameBound);
  s.SysopLastName = space == std::string::npos ? "" : Bounded(l[22].substr(space + 1), kNameBound);
}
