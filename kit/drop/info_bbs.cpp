#include "kit/drop/info_bbs.h"

#include "kit/drop/reader.h"
#include "kit/output.h"
#include "kit/session.h"
#include "kit/text_util.h"
#include "platform/files/exit_chain.h"

void DoorReadInfoBbs() {
  auto lines = ReadDropLines("info.bbs", 8);
  if (!lines) {
    DoorLocalWriteLn("\a\aError in opening \"info.bbs\"");
    plat::Halt(0);
  }
  const std::vector<std::string>& l = *lines;
  DoorSession& s = Session;
  DropSetUserName(l[0]);
  // The whole rate: 38400 and above are ordinary and must not wrap.
  s.CallerBaud = DropNumber(l[1]);
  s.ComPort = DropClamped<uint8_t>(DropNumber(l[2]));
  s.AccessLevel = DropClamped<uint16_t>(DropNumber(l[3]));
  s.LocalMode = UpperText(l[4]) == "TRUE";
  s.TimeLeft = DropClamped<int16_t>(DropNumber(l[6]));
  s.Graphics = l[7] == "TRUE" ? 3 : 1;
}
