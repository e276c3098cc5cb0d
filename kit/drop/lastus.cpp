#include "kit/drop/lastus.h"

#include <filesystem>

#include "kit/drop/reader.h"
#include "kit/session.h"

namespace {

// Record layout (offsets from the start of the file):
//   0     user's name, ended by a zero byte
//   138   security level, byte
//   146   flag word; bit 5 (32) is ANSI
//   1024  connect rate, word
//   1026  port counted from 0, word (low byte used; 65535 is "none")
//   1030  minutes left, int16
constexpr size_t kName = 0, kLevel = 138, kFlags = 146, kRate = 1024, kPort = 1026, kMinutes = 1030;
constexpr uint16_t kFlagAnsi = 32;

void ReadName(std::string_view r, DropCaller& c) {
  size_t i = kName;
  while (i < r.size() && r[i] != ' ' && r[i] != '\0') ++i;
  std::string first(r.substr(kName, i - kName)), last;
  if (i < r.size() && r[i] == ' ') {
    size_t j = ++i;
    while (j < r.size() && r[j] != '\0') ++j;
    last = std::string(r.substr(i, j - i));
  }
  c.firstName = Bounded(first, kNameBound);
  c.lastName = Bounded(last, kNameBound);
}

}  // namespace

std::string LastusReportName(const std::string& name) {
  std::string dropName = DropFileName(name);
  bool absolute = !dropName.empty() && (dropName[0] == '/' || dropName[0] == '\\' ||
                                        (dropName.size() > 1 && dropName[1] == ':'));
  if (absolute) return dropName;
  std::error_code ec;
  std::string here = std::filesystem::current_path(ec).string();
  return here.empty() ? dropName : here + "/" + dropName;
}

std::string LastusFileName(int node) {
  int nn = node > 0 ? node - 1 : 0;
  std::string digits = std::to_string(nn);
  if (digits.size() < 2) digits.insert(0, 1, '0');
  return "LASTUS" + digits + ".DAT";
}

DropCaller LastusCaller(std::string_view r) {
  DropCaller c;
  ReadName(r, c);
  c.access = static_cast<uint8_t>(r[kLevel]);
  c.graphics = (DropWord(r, kFlags) & kFlagAnsi) ? 3 : 1;
  int32_t rate = DropWord(r, kRate);
  uint8_t port = static_cast<uint8_t>((DropWord(r, kPort) & 0xFF) + 1);
  c.minutes = DropInt16(r, kMinutes);
  // Port 65535 ("none") comes out as 0: no port to open is a local session
  // too, not a line on port -1.
  bool local = rate == 0 || port == 255 || port == 0;
  c.line.local = local;
  c.line.port = local ? 0 : port;
  c.rate = local ? 0 : rate;
  return c;
}
