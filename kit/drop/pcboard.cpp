#include "kit/drop/pcboard.h"

#include <cmath>

#include "kit/drop/reader.h"
#include "kit/session.h"
#include "kit/text_util.h"

namespace {

// First layout:                    Second layout:
//   10     rate character            11      graphics "Y"
//   14..38 full name                 18..21  rate text ("1920" is 19200)
//   57     graphics flag             25..39  first name
//   72     time A (MBF)              84..108 full name
//   76     time B (MBF)              109     minutes left, int16
//   80     time C (MBF)              125     port digit
constexpr size_t kP12Rate = 10, kP12Name = 14, kP12NameWidth = 25, kP12Graphics = 57;
constexpr size_t kP12TimeA = 72, kP12TimeB = 76, kP12TimeC = 80;
constexpr size_t kP14Graphics = 11, kP14Rate = 18, kP14First = 25, kP14FirstWidth = 15;
constexpr size_t kP14Name = 84, kP14NameWidth = 25, kP14Minutes = 109, kP14Port = 125;
constexpr size_t kP14LastBound = 20;

int32_t RateOfCharacter(char c) {
  switch (c) {
    case '1': return 1200;
    case '2': return 2400;
    case '4': return 4800;
    case '9': return 9600;
    default: return 300;
  }
}

bool NameEnd(char c) { return c == ' ' || c == '\0'; }

// The first word, then every later character that is no blank, run together.
void SplitRunTogether(std::string_view name, DropCaller& c) {
  size_t i = 0;
  while (i < name.size() && !NameEnd(name[i])) ++i;
  std::string first(name.substr(0, i)), last;
  for (; i < name.size(); ++i)
    if (!NameEnd(name[i])) last += name[i];
  c.firstName = UpperText(Bounded(first, kNameBound));
  c.lastName = UpperText(Bounded(last, kNameBound));
}

// (A + B - C) / 60 minutes, each value truncated first, kept within 0..255.
int16_t MinutesOfTimes(double a, double b, double c) {
  double minutes = std::round((std::trunc(a) + std::trunc(b) - std::trunc(c)) / 60.0);
  if (!(minutes > 0)) return 0;
  return static_cast<int16_t>(minutes > 255 ? 255 : minutes);
}

}  // namespace

double MbfSingle(std::string_view bytes) {
  auto b = [&](int i) { return static_cast<uint8_t>(bytes[i]); };
  if (b(3) == 0) return 0.0;
  uint32_t mantissa = (static_cast<uint32_t>(b(2) & 0x7F) << 16) | (b(1) << 8) | b(0);
  double value = std::ldexp(1.0 + mantissa / 8388608.0, b(3) - 129);
  return (b(2) & 0x80) ? -value : value;
}

DropCaller PcbSys12Caller(std::string_view r) {
  DropCaller c;
  c.access = 0;
  c.rate = RateOfCharacter(r[kP12Rate]);
  c.line.local = r[kP12Rate] == 'L';
  SplitRunTogether(r.substr(kP12Name, kP12NameWidth), c);
  c.graphics = r[kP12Graphics] == '0' ? 1 : 3;
  c.minutes = MinutesOfTimes(MbfSingle(r.substr(kP12TimeA, 4)), MbfSingle(r.substr(kP12TimeB, 4)),
                             MbfSingle(r.substr(kP12TimeC, 4)));
  return c;
}

DropCaller PcbSys14Caller(std::string_view r) {
  DropCaller c;
  c.graphics = r[kP14Graphics] == 'Y' ? 3 : 1;
  // The rate field is four characters wide: 19200 and 38400 lose their last
  // digit, and a shorter rate is padded with blanks.
  int32_t rate = DropNumber(DropTrimPadding(r.substr(kP14Rate, 4)));
  if (rate == 1920) rate = 19200;
  if (rate == 3840) rate = 38400;
  c.rate = rate;
  // Names lose their blank padding: a name shown as "JOHN" plus eleven
  // blanks is no use to the door or the status line.
  c.firstName = Bounded(UpperText(DropTrimPadding(r.substr(kP14First, kP14FirstWidth))), kNameBound);
  std::string_view full = r.substr(kP14Name, kP14NameWidth);
  size_t space = full.find(' ');
  std::string_view last = space == std::string_view::npos ? full : full.substr(space + 1);
  c.lastName = UpperText(DropTrimPadding(Bounded(std::string(last), kP14LastBound)));
  c.minutes = DropInt16(r, kP14Minutes);
  uint8_t port = static_cast<uint8_t>(DropNumber(r.substr(kP14Port, 1)));
  c.line.port = port;
  c.access = 50;
  c.line.local = rate == 0 || port == 0;
  return c;
}
