#include "kit/drop/reader.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <limits>

#include "kit/session.h"
#include "kit/text_util.h"
#include "platform/files/dos_files.h"
#include "platform/files/run_error.h"

namespace {

constexpr int kCtrlZ = 26;

// Opens the drop file for reading; false and the DOS error number when that
// cannot be done.
bool OpenDrop(std::string_view name, std::ifstream& in, std::string& host, int& error) {
  host = plat::HostPath(DropFileName(name));
  error = plat::kFileNotFound;
  if (host.empty()) return false;
  // A folder is not a file DOS could open; a FIFO or a device at the name
  // would hold the door for ever, or feed it without end.
  std::error_code ec;
  std::filesystem::file_type kind = std::filesystem::status(host, ec).type();
  if (!ec && kind != std::filesystem::file_type::regular && kind != std::filesystem::file_type::not_found) {
    error = plat::kAccessDenied;
    return false;
  }
  errno = 0;
  in.open(host, std::ios::binary);
  if (!in) {
    if (errno != 0) error = plat::IoErrorFromErrno(errno);
    return false;
  }
  return true;
}

// One line, cut to the bound; false when the file had ended before it.
bool ReadLine(std::istream& in, std::string& line, bool& ended) {
  line.clear();
  if (ended) return false;
  int c = in.get();
  if (c == std::char_traits<char>::eof() || c == kCtrlZ) {
    ended = true;
    return false;
  }
  while (c != std::char_traits<char>::eof() && c != kCtrlZ && c != '\n' && c != '\r') {
    if (line.size() < kDropLineBound) line += static_cast<char>(c);
    c = in.get();
  }
  if (c == '\r' && in.peek() == '\n') in.get();
  if (c == std::char_traits<char>::eof() || c == kCtrlZ) ended = true;
  return true;
}

}  // namespace

std::string DropFileName(std::string_view name) { return Session.BbsPath + std::string(name); }

std::optional<std::vector<std::string>> ReadDropLines(std::string_view name, size_t count) {
  std::ifstream in;
  std::string host;
  int error;
  if (!OpenDrop(name, in, host, error)) return std::nullopt;
  std::vector<std::string> lines(count);
  bool ended = false;
  for (size_t i = 0; i < count && ReadLine(in, lines[i], ended); ++i) {
  }
  if (in.bad()) plat::RunError(plat::kDiskReadError, host);
  return lines;
}

std::optional<std::string> ReadDropRecord(std::string_view name, size_t size, int* openError) {
  std::ifstream in;
  std::string host;
  int error;
  if (!OpenDrop(name, in, host, error)) {
    if (openError) *openError = error;
    return std::nullopt;
  }
  std::string record(size, '\0');
  in.read(record.data(), static_cast<std::streamsize>(size));
  if (in.bad() || static_cast<size_t>(in.gcount()) < size) plat::RunError(plat::kDiskReadError, host);
  return record;
}

int32_t DropNumber(std::string_view text) {
  int32_t n = TextToNumber(text);
  if (n != 0) return n;
  // TextToNumber gives 0 for a number too big for it: tell that apart from
  // a written 0 and hold it at the end of the range.
  size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return 0;
  bool negative = text[i] == '-';
  if (text[i] == '+' || text[i] == '-') ++i;
  if (i == text.size()) return 0;
  bool nonZero = false;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    nonZero = nonZero || text[i] != '0';
  }
  if (!nonZero) return 0;
  return negative ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
}

uint8_t DropPortDigit(std::string_view text) {
  if (text.size() < 4 || text[3] < '0' || text[3] > '9') return 0;
  return static_cast<uint8_t>(text[3] - '0');
}

void DropSetUserName(DropCaller& caller, std::string_view fullName) {
  auto [first, rest] = SplitFirstWord(fullName);
  // SplitFirstWord gives a lone blank for a line of blanks: no name.
  if (first == " ") first.clear();
  caller.firstName = Bounded(first, kNameBound);
  caller.lastName = Bounded(rest, kNameBound);
}

uint16_t DropWord(std::string_view record, size_t offset) {
  return static_cast<uint16_t>(static_cast<uint8_t>(record[offset]) |
                               static_cast<uint8_t>(record[offset + 1]) << 8);
}

int16_t DropInt16(std::string_view record, size_t offset) {
  return static_cast<int16_t>(DropWord(record, offset));
}

std::string DropTrimPadding(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  return std::string(text);
}

DoorField DoorNextField(std::string_view line, size_t& pos) {
  DoorField f;
  size_t i = pos;
  while (i < line.size() && line[i] == ' ') ++i;
  size_t j = i;
  while (j < line.size() && line[j] != ' ' && line[j] != ',') ++j;
  f.text = std::string(line.substr(i < line.size() ? i : line.size(), j - i));
  f.end = j < line.size() ? line[j] : 0;
  pos = j < line.size() ? j + 1 : line.size();
  return f;
}
