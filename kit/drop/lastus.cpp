#include "kit/drop/lastus.h"

#include <filesystem>

#include "kit/drop/reader.h"
#include "kit/output.h"
#include "kit/session.h"
#include "platform/files/exit_chain.h"

namespace {

// Record layout (offsets from the start of the file):
//   0     user's name, ended by a zero byte
//   138   security level, byte
//   146   flag word; bit 5 (32) is ANSI
//   1024  connect rate, word
//   1026  port counted from 0, word (low byte used; 65535 is "none")
//   1030  minutes left, int16
constexpr size_t kRecord = 1083;
constexpr size_t kName = 0, kLevel = 138, kFlags = 146, kRate = 1024, kPort = 1026, kMinutes = 1030;
constexpr uint16_t kFlagAnsi = 32;

void ReadName(std::string_view r) {
  size_t i = kName;
  while (i < r.size() && r[i] != ' ' && r[i] != '\0') ++i;
  std::string first(r.substr(kName, i - kName)), last;
  if (i < r.size() && r[i] == ' ') {
    size_t j = ++i;
    while (j < r.size() && r[j] != '\0') ++j;
    last = std::string(r.substr(i, j - i));
  }
  Session.UserFirstName = Bounded(first, kNameBound);
  Session.UserLastName = Bounded(last, kNameBound);
}

// The name as it is reported: the full path of the file.
std::string FullName(const std::string& name) {
  std::string dropName = DropFileName(name);
  bool absolute = !dropName.empty() && (dropName[0] == '/' || dropName[0] == '\\' ||
                                        (dropName.size() > 1 && dropName[1] == ':'));
  if (absolute) return dropName;
  std::error_code ec;
  std::string here = std::filesystem::current_path(ec).string();
  return here.empty() ? dropName : here + "/" + dropName;
}

}  // namespace

std::string LastusFileName(int node) {
  int nn = node > 0 ? node - 1 : 0;
  std::string digits = std::to_string(nn);
  if (digits.size() < 2) digits.insert(0, 1, '0');
  return "LASTUS" + digits + ".DAT";
}

void DoorReadLastus() {
  DoorSession& s = Session;
  std::string name = LastusFileName(s.NodeNumber);
  auto record = ReadDropRecord(name, kRecord);
  if (!record) {
    DoorLocalWriteLn("\a\a\aCan't open system file " + FullName(name) + "\a\a\a");
    plat::Halt(0);
  }
  std::string_view r = *record;
  ReadName(r);
  s.AccessLevel = static_cast<uint8_t>(r[kLevel]);
  s.Graphics = (DropWord(r, kFlags) & kFlagAnsi) ? 3 : 1;
  s.CallerBaud = DropWord(r, kRate);
  s.ComPort = static_cast<uint8_t>((DropWord(r, kPort) & 0xFF) + 1);
  s.TimeLeft = DropInt16(r, kMinutes);
  // Port 65535 ("none") comes out as 0: no port to open is a local session
  // too, not a line on port -1.
  if (s.CallerBaud == 0 || s.ComPort == 255 || s.ComPort == 0) {
    s.LocalMode = true;
    s.ComPort = 0;
    s.CallerBaud = 0;
  } else {
    s.LocalMode = false;
  }
}
