// What every drop-file reader shares: finding the file in BbsPath through
// the DOS resolver, reading its lines the way a DOS text file reads, reading
// the first record of a binary file, and the small conversions the layouts
// have in common.
#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/drop/caller.h"

// Longest line a text drop file gives; the rest of a longer line is skipped.
constexpr size_t kDropLineBound = 255;

// The drop file's name as the kit reports it: BbsPath followed by name.
std::string DropFileName(std::string_view name);

// Lines 1..count of BbsPath+name, each cut to kDropLineBound; lines the file
// does not have are empty. A line ends at CR, LF or CR LF; a ^Z ends the
// file, as DOS text files end. Returns nullopt when the file cannot be
// opened (missing, a directory, no permission); a read error after the open
// stops the program with the run-time error report.
std::optional<std::vector<std::string>> ReadDropLines(std::string_view name, size_t count);

// The first size bytes of BbsPath+name. Returns nullopt when the file cannot
// be opened, with the DOS error number in openError; a file shorter than one
// record, or a read error, stops the program with the run-time error report.
std::optional<std::string> ReadDropRecord(std::string_view name, size_t size,
                                          int* openError = nullptr);

// The standard conversion of a text field. A decimal number beyond 32 bits
// is held at the largest (or smallest) value, never wrapped: a socket handle
// of 2^40 must not become 0, which is standard input.
int32_t DropNumber(std::string_view text);

// A number held within what the session field keeps (minutes left, access
// level, port): a writer's 99999999 minutes is as long as the field can
// say, never a wrapped negative time that refuses the caller.
template <typename T>
T DropClamped(int64_t n) {
  constexpr int64_t lo = std::numeric_limits<T>::min();
  constexpr int64_t hi = std::numeric_limits<T>::max();
  return static_cast<T>(n < lo ? lo : n > hi ? hi : n);
}

// The fourth character of a port text such as "COM2" as a number; a shorter
// text or a character that is not a digit gives 0.
uint8_t DropPortDigit(std::string_view text);

// A name split at the first run of spaces into the user's names, each cut
// to its bound.
void DropSetUserName(DropCaller& caller, std::string_view fullName);

// Little-endian values of a binary record.
uint16_t DropWord(std::string_view record, size_t offset);
int16_t DropInt16(std::string_view record, size_t offset);

// Trailing spaces and zero bytes removed (padding of fixed-width fields).
std::string DropTrimPadding(std::string_view text);

// One field of a GTUSER.BBS line and what ended it.
struct DoorField {
  std::string text;
  char end = 0;  // ' ', ',' or 0 for the end of the line
};

// The next field of line from position pos: spaces are skipped, the field
// runs to the next space or comma or to the end of the line; pos moves one
// past the character that ended it. At the end of the line the field is
// empty and ends with 0.
DoorField DoorNextField(std::string_view line, size_t& pos);
