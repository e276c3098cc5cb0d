#include "kit/drop/door32.h"

#include "kit/drop/reader.h"
#include "kit/text_util.h"

namespace {

enum CommType : int32_t { kCommLocal = 0, kCommSerial = 1, kCommTelnet = 2 };

DropLine::Device DeviceOfType(int32_t type) {
  switch (type) {
    case kCommSerial: return DropLine::Device::kSerialHandle;
    case kCommTelnet: return DropLine::Device::kSocketHandle;
    case kCommLocal:
    default: return DropLine::Device::kStdio;
  }
}

}  // namespace

int16_t Door32Minutes(int32_t written, std::string_view bbsId) {
  if (written < 0) return 0;
  if (UpperText(SplitFirstWord(bbsId).first) == "WWIV") return DropClamped<int16_t>(written / 60);
  if (written <= kDoor32MaxMinutes) return static_cast<int16_t>(written);
  int32_t minutes = written / 60;
  return static_cast<int16_t>(minutes > kDoor32MaxMinutes ? kDoor32MaxMinutes : minutes);
}

DropCaller Door32Caller(const std::vector<std::string>& l) {
  DropCaller c;
  c.line.local = false;
  c.line.device = DeviceOfType(DropNumber(l[0]));
  c.line.handle = DropNumber(l[1]);
  c.rate = DropNumber(l[2]);
  // The real name; a BBS that keeps none writes the alias alone.
  DropSetUserName(c, l[5].find_first_not_of(' ') != std::string::npos ? l[5] : l[6]);
  c.access = DropClamped<uint16_t>(DropNumber(l[7]));
  c.minutes = Door32Minutes(DropNumber(l[8]), l[3]);
  c.graphics = DropNumber(l[9]) >= 1 ? 3 : 1;
  int32_t node = DropNumber(l[10]);
  if (node >= 1 && node <= 255) c.node = static_cast<uint8_t>(node);
  return c;
}
