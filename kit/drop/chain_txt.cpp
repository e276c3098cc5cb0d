#include "kit/drop/chain_txt.h"

#include "kit/drop/reader.h"
#include "kit/session.h"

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

DropCaller ChainTxtCaller(const std::vector<std::string>& l) {
  DropCaller c;
  DropSetUserName(c, l[2]);
  c.access = DropClamped<uint16_t>(DropNumber(l[10]));
  c.graphics = l[13] == "0" ? 1 : 3;
  c.line.local = l[14] == "0";
  c.minutes = MinutesOfSeconds(l[15]);
  c.rate = DropNumber(l[19]);
  c.line.port = DropClamped<uint8_t>(DropNumber(l[20]));
  c.bbsName = Bounded(l[21], kPathBound);
  size_t space = l[22].find(' ');
  c.sysopFirstName = Bounded(l[22].substr(0, space), kNameBound);
  c.sysopLastName = space == std::string::npos ? "" : Bounded(l[22].substr(space + 1), kNameBound);
  return c;
}
