#include "kit/drop/dorinfo.h"

#include "kit/drop/reader.h"
#include "kit/session.h"
#include "kit/text_util.h"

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
// True when the rate says the session is local.
bool ReadRate(const std::string& line, DropCaller& c) {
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
  c.rate = DropNumber(rate);
  return rate == "LOCA" || rate == "LOCAL" || *c.rate == 0;
}

int16_t GraphicsOfCode(bool rbbs, int32_t code) {
  int32_t g = rbbs || code <= 0 ? code + 1 : 3;
  return static_cast<int16_t>(g > 3 ? 3 : g);
}

}  // namespace

std::string DorinfoFileName(int node) { return "DORINFO" + IntToText(node) + ".DEF"; }

DropCaller DorinfoCaller(const std::vector<std::string>& l, bool rbbsGraphics) {
  DropCaller c;
  uint8_t port = DropPortDigit(l[3]);
  c.line.port = port;
  bool localRate = ReadRate(l[4], c);
  c.line.local = port == 0 || localRate;
  c.graphics = GraphicsOfCode(rbbsGraphics, TrimmedNumber(l[9]));
  c.access = DropClamped<uint16_t>(TrimmedNumber(l[10]));
  c.minutes = DropClamped<int16_t>(TrimmedNumber(l[11]));
  std::string first = UpperText(Bounded(l[6], kNameBound));
  std::string last = UpperText(Bounded(l[7], kNameBound));
  if (first == "SYSOP") {
    first = Bounded(UpperText(l[1]), kNameBound);
    last = Bounded(UpperText(l[2]), kNameBound);
  }
  c.firstName = first;
  c.lastName = last;
  return c;
}
