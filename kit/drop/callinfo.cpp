#include "kit/drop/callinfo.h"

#include "kit/drop/reader.h"
#include "kit/output.h"
#include "kit/session.h"
#include "kit/text_util.h"
#include "platform/files/exit_chain.h"

namespace {

std::vector<std::string> ReadCallinfo(size_t count) {
  auto lines = ReadDropLines("callinfo.bbs", count);
  if (!lines) {
    DoorLocalWriteLn("\a\aError in opening \"Callinfo.bbs\"");
    plat::Halt(0);
  }
  return *lines;
}

// Lines 1, 4, 5 and 6, which both layouts share.
void ReadCommon(const std::vector<std::string>& l) {
  DoorSession& s = Session;
  DropSetUserName(l[0]);
  s.AccessLevel = DropClamped<uint16_t>(DropNumber(l[3]));
  s.TimeLeft = DropClamped<int16_t>(DropNumber(l[4]));
  s.Graphics = UpperText(l[5]) == "COLOR" ? 3 : 1;
}

}  // namespace

void DoorReadCallinfo() {
  std::vector<std::string> l = ReadCallinfo(31);
  DoorSession& s = Session;
  ReadCommon(l);
  s.LocalMode = UpperText(l[27]) != "REMOTE";
  s.ComPort = DropPortDigit(l[28]);
  // The whole rate: 38400 and above are ordinary and must not wrap.
  s.CallerBaud = DropNumber(l[30]);
}

void DoorReadCallinfoGenesis() {
  std::vector<std::string> l = ReadCallinfo(28);
  DoorSession& s = Session;
  ReadCommon(l);
  if (l[1] == "0") s.CallerBaud = 2400;
  else if (l[1] == "1") s.CallerBaud = 300;
  else if (l[1] == "2") s.CallerBaud = 1200;
  else if (l[1] == "3") s.CallerBaud = 9600;
  else if (l[1] == "4") s.CallerBaud = 19200;
  s.LocalMode = UpperText(l[27]) != "REMOTE;";
}
