#include "kit/drop/door_sys.h"

#include "kit/drop/reader.h"
#include "kit/text_util.h"

DropCaller DoorSysCaller(const std::vector<std::string>& l) {
  DropCaller c;
  uint8_t port = DropPortDigit(l[0]);
  int32_t rate = DropNumber(l[4]);
  c.line.port = port;
  c.line.local = port == 0 || rate == 0;
  c.rate = rate;
  DropSetUserName(c, l[9]);
  c.access = DropClamped<uint16_t>(DropNumber(l[14]));
  c.minutes = DropClamped<int16_t>(DropNumber(l[18]));
  c.graphics = UpperText(l[19]) == "GR" ? 3 : 1;
  return c;
}
