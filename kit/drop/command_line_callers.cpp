#include "kit/drop/command_line_callers.h"

#include "kit/session.h"
#include "kit/text_util.h"

namespace {

constexpr size_t kParamBound = 80;

std::string Param(const std::vector<std::string>& params, size_t i) {
  return Bounded(UpperText(params[i]), kParamBound);
}

void ApplySwitch(char letter, const std::string& value, DropCaller& c) {
  int32_t n = TextToNumber(value);
  switch (letter) {
    case 'B': c.rate = n; break;
    case 'P': c.line.port = static_cast<uint8_t>(n + 1); break;
    case 'T': c.minutes = static_cast<int16_t>(n); break;
    case 'N': {
      size_t bar = value.find('_');
      c.firstName = Bounded(value.substr(0, bar), kNameBound);
      c.lastName = bar == std::string::npos ? "" : Bounded(value.substr(bar + 1), kNameBound);
      break;
    }
    case 'S': c.access = static_cast<uint16_t>(n); break;
    case 'M': c.maxMinutes = static_cast<int16_t>(n); break;
    case 'G': c.graphics = static_cast<int16_t>(n > 0 ? 3 : n); break;
    default: break;
  }
}

// Both forms: access level 50 unless said, the rate required.
DropCaller WithRateRequired(DropCaller c, const char* message) {
  if (!c.rate || *c.rate < 0) c.refusal = message;
  c.line.localWithoutRateOrPort = true;
  return c;
}

}  // namespace

DropCaller LineACaller(const std::vector<std::string>& params) {
  DropCaller c;
  c.access = 50;
  for (size_t i = 0; i < params.size(); ++i) {
    std::string p = Param(params, i);
    if (p.size() < 2 || (p[0] != '-' && p[0] != '/')) continue;
    ApplySwitch(p[1], p.substr(2), c);
  }
  return WithRateRequired(c, "\aInvalid / Missing -B value");
}

DropCaller LineBCaller(const std::vector<std::string>& params) {
  DropCaller c;
  c.access = 50;
  size_t n = params.size();
  if (n >= 1) c.line.port = static_cast<uint8_t>(TextToNumber(Param(params, 0)));
  if (n >= 2) c.rate = TextToNumber(Param(params, 1));
  if (n >= 3) c.minutes = static_cast<int16_t>(TextToNumber(Param(params, 2)));
  if (n >= 4) c.maxMinutes = static_cast<int16_t>(TextToNumber(Param(params, 3)));
  return WithRateRequired(c, "\aInvalid baud rate specified");
}
