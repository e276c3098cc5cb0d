#include "kit/drop/dorinfo.h"

#include "kit/drop/reader.h"
#include "kit/output.h"
#include "kit/text_util.h"
#include "platform/files/exit_chain.h"

namespace {

// One leading blank and all trailing blanks removed, then the number.
int32_t TrimmedNumber(std::string_view text) {
  if (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return DropNumber(text);
}

// "19200 BAUD,N,8,1": the text up to two characters before "BAUD". Some
// writers put the number alone ("57600"): then the digits it starts with;
// read the other way it would be rate 0, a local session for a caller.
void ReadRate(const std::string& line) {
  std::string upper = UpperText(line);
  size_t baud = upper.find("BAUD");
  std::string rate;
  if (baud == std::string::npos) {
    size_t from = upper.find_first_not_of(' ');
    size_t to = from == std::string::npos ? from : upper.find_first_not_of("0123456789", from);
    if (from != std::string::npos) rate = upper.substr(from, to == std::string::npos ? to : to - from);
  } else if (baud >= 2) {
    rate = upper.substr(0, baud - 1);
  }
  if (!rate.empty() && rate.front() == ' ') rate.erase(0, 1);
  Session.CallerBaud = DropNumber(rate);
  if (rate == "LOCA" || rate == "LOCAL" || Session.CallerBaud == 0) Session.LocalMode = true;
}

int16_t GraphicsOfCode(BbsKind flavour, int32_t code) {
  int32_t g = flavour == kBbsRbbs || code <= 0 ? code + 1 : 3;
  return static_cast<int16_t>(g > 3 ? 3 : g);
}

}  // namespace

void DoorReadDorinfo(BbsKind flavour) {
  DoorSession& s = Session;
  s.AccessLevel = 0;
  int n = flavour == kBbsQuick ? 1 : s.NodeNumber;
  std::string name = "DORINFO" + IntToText(n) + ".DEF";
  auto lines = ReadDropLines(name, 12);
  if (!lines) {
    DoorLocalWriteLn("\a\aCan't open " + name + "\a\a");
    plat::Halt(0);
  }
  const std::vector<std::string>& l = *lines;
  s.LocalMode = false;
  s.ComPort = DropPortDigit(l[3]);
  if (s.ComPort == 0) s.LocalMode = true;
  ReadRate(l[4]);
  s.UserFirstName = Bounded(l[6], kNameBound);
  s.UserLastName = Bounded(l[7], kNameBound);
  s.Graphics = GraphicsOfCode(flavour, TrimmedNumber(l[9]));
  s.AccessLevel = DropClamped<uint16_t>(TrimmedNumber(l[10]));
  s.TimeLeft = DropClamped<int16_t>(TrimmedNumber(l[11]));
  s.UserFirstName = UpperText(s.UserFirstName);
  s.UserLastName = UpperText(s.UserLastName);
  if (s.UserFirstName == "SYSOP") {
    s.UserFirstName = Bounded(UpperText(l[1]), kNameBound);
    s.UserLastName = Bounded(UpperText(l[2]), kNameBound);
  }
}
