#include "kit/drop/callinfo.h"

#include "kit/drop/reader.h"
#include "kit/text_util.h"

namespace {

// Lines 1, 4, 5 and 6, which both layouts share.
DropCaller CommonCaller(const std::vector<std::string>& l) {
  DropCaller c;
  DropSetUserName(c, l[0]);
  c.access = DropClamped<uint16_t>(DropNumber(l[3]));
  c.minutes = DropClamped<int16_t>(DropNumber(l[4]));
  c.graphics = UpperText(l[5]) == "COLOR" ? 3 : 1;
  return c;
}

}  // namespace

DropCaller CallinfoCaller(const std::vector<std::string>& l) {
  DropCaller c = CommonCaller(l);
  c.line.local = UpperText(l[27]) != "REMOTE";
  c.line.port = DropPortDigit(l[28]);
  // The whole rate: 38400 and above are ordinary and must not wrap.
  c.rate = DropNumber(l[30]);
  return c;
}

DropCaller CallinfoGenesisCaller(const std::vector<std::string>& l) {
  DropCaller c = CommonCaller(l);
  if (l[1] == "0") c.rate = 2400;
  else if (l[1] == "1") c.rate = 300;
  else if (l[1] == "2") c.rate = 1200;
  else if (l[1] == "3") c.rate = 9600;
  else if (l[1] == "4") c.rate = 19200;
  c.line.local = UpperText(l[27]) != "REMOTE;";
  return c;
}
