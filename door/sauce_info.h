// The fields of a picture file's SAUCE record and its comment block, as the
// browser's information screen shows them: who drew it, when, for which
// screen size and font, and whether its blink bit means a bright background.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

struct SauceInfo {
  // Text fields: CP437, cut at a NUL, trailing blanks removed, control
  // characters shown as blanks (a field is one line of the screen).
  std::string Title;   // 35 bytes
  std::string Author;  // 20
  std::string Group;   // 20
  std::string Date;    // 8, CCYYMMDD when the artist's tool kept to it
  uint32_t FileSize = 0;  // the file without its SAUCE, as the record says
  uint8_t DataType = 0;
  uint8_t FileType = 0;
  std::array<uint16_t, 4> TInfo{};
  uint8_t Flags = 0;  // TFlags; bit 0 is the non-blink (iCE colours) mode
  std::string Font;   // TInfoS, a NUL-terminated name such as "IBM VGA"
  // The 64-byte lines of the COMNT block, trailing blanks removed; empty
  // when the record counts none or the block is not where it should be.
  std::vector<std::string> Comments;
};

// The record's fields from its 128 bytes (no comment block): nullopt when
// they do not begin "SAUCE" "00".
constexpr size_t kSauceRecordBytes = 128;
std::optional<SauceInfo> SauceFromRecord(const char* record);

// The SAUCE record of a file of size bytes: nullopt when its last 128 bytes
// are not a "SAUCE" "00" record. The file position is left at the start.
std::optional<SauceInfo> ReadSauceInfo(std::FILE* file, int64_t size);

// True when the record asks for iCE colours (the non-blink flag).
bool SauceIceColors(const SauceInfo& info);

// The date as YYYY-MM-DD; a date that is not eight digits as it is stored.
std::string SauceDateText(const SauceInfo& info);

// The data type and file type in words ("Character", "ANSi"); a number the
// record format does not define reads "unknown (N)". Types whose file type
// is no kind of file (None, BinaryText, XBin, Executable) give an empty
// file type.
std::string SauceDataTypeText(const SauceInfo& info);
std::string SauceFileTypeText(const SauceInfo& info);

// Width by lines ("80 x 66") for text pictures, width by height in pixels
// ("640 x 350 pixels") for RIP scripts and bitmaps; empty for types that
// give no size.
std::string SauceDimensionsText(const SauceInfo& info);
