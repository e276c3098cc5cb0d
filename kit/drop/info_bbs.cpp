#include "kit/drop/info_bbs.h"

#include "kit/drop/reader.h"
#include "kit/text_util.h"

DropCaller InfoBbsCaller(const std::vector<std::string>& l) {
  DropCaller c;
  DropSetUserName(c, l[0]);
  // The whole rate: 38400 and above are ordinary and must not wrap.
  c.rate = DropNumber(l[1]);
  c.line.port = DropClamped<uint8_t>(DropNumber(l[2]));
  c.access = DropClamped<uint16_t>(DropNumber(l[3]));
  c.line.local = UpperText(l[4]) == "TRUE";
  c.minutes = DropClamped<int16_t>(DropNumber(l[6]));
  c.graphics = l[7] == "TRUE" ? 3 : 1;
  return c;
}
