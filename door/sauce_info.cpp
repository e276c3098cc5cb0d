#include "door/sauce_info.h"

#include <cstring>
#include <string_view>

#include "kit/text_util.h"

namespace {

constexpr int64_t kRecordBytes = 128;
constexpr int64_t kCommentIdBytes = 5;
constexpr int64_t kCommentLineBytes = 64;

// Offsets in the record.
constexpr size_t kTitle = 7, kAuthor = 42, kGroup = 62, kDate = 82, kFileSize = 90, kDataType = 94,
                 kFileType = 95, kTInfo = 96, kComments = 104, kFlags = 105, kTInfoS = 106;

enum DataType : uint8_t {
  kNone = 0,
  kCharacter = 1,
  kBitmap = 2,
  kVector = 3,
  kAudio = 4,
  kBinaryText = 5,
  kXBin = 6,
  kArchive = 7,
  kExecutable = 8,
};

constexpr const char* kDataTypeNames[] = {"None",   "Character", "Bitmap",  "Vector",    "Audio",
                                          "BinaryText", "XBin",  "Archive", "Executable"};
constexpr const char* kCharacterTypes[] = {"ASCII",   "ANSi",   "ANSiMation", "RIP script", "PCBoard",
                                           "Avatar",  "HTML",   "Source",     "TundraDraw"};
constexpr const char* kBitmapTypes[] = {"GIF", "PCX", "LBM/IFF", "TGA", "FLI", "FLC", "BMP",
                                        "GL",  "DL",  "WPG",     "PNG", "JPG", "MPG", "AVI"};
constexpr const char* kVectorTypes[] = {"DXF", "DWG", "WPG", "3DS"};
constexpr const char* kAudioTypes[] = {"MOD",   "669",   "STM",    "S3M",   "MTM",     "FAR",    "ULT",
                                       "AMF",   "DMF",   "OKT",    "ROL",   "CMF",     "MID",    "SADT",
                                       "VOC",   "WAV",   "SMP8",   "SMP8S", "SMP16",   "SMP16S", "PATCH8",
                                       "PATCH16", "XM",  "HSC",    "IT"};
constexpr const char* kArchiveTypes[] = {"ZIP", "ARJ", "LZH", "ARC", "TAR",
                                         "ZOO", "RAR", "UC2", "PAK", "SQZ"};

// Character file types whose TInfo1 and TInfo2 are a width and a number of
// lines; the RIP script's are pixels.
constexpr uint8_t kRipScript = 3, kHtml = 6, kSource = 7;

bool ReadAt(std::FILE* f, int64_t offset, char* out, size_t n) {
  return std::fseek(f, static_cast<long>(offset), SEEK_SET) == 0 && std::fread(out, 1, n, f) == n;
}

std::string FieldText(const char* bytes, size_t n) {
  std::string s(bytes, strnlen(bytes, n));
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

uint16_t Word(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

template <size_t N>
std::string Named(const char* const (&names)[N], uint8_t n) {
  return n < N ? names[n] : "unknown (" + IntToText(n) + ")";
}

std::string By(unsigned a, unsigned b) { return IntToText(static_cast<int>(a)) + " x " + IntToText(static_cast<int>(b)); }

}  // namespace

std::optional<SauceInfo> SauceFromRecord(const char* record) {
  std::optional<SauceInfo> result;
  if (std::memcmp(record, "SAUCE00", 7) == 0) {
    const auto* u = reinterpret_cast<const unsigned char*>(record);
    SauceInfo& s = result.emplace();
    s.Title = FieldText(record + kTitle, 35);
    s.Author = FieldText(record + kAuthor, 20);
    s.Group = FieldText(record + kGroup, 20);
    s.Date = FieldText(record + kDate, 8);
    s.FileSize = static_cast<uint32_t>(u[kFileSize]) | static_cast<uint32_t>(u[kFileSize + 1]) << 8 |
                 static_cast<uint32_t>(u[kFileSize + 2]) << 16 | static_cast<uint32_t>(u[kFileSize + 3]) << 24;
    s.DataType = u[kDataType];
    s.FileType = u[kFileType];
    for (size_t i = 0; i < s.TInfo.size(); ++i) s.TInfo[i] = Word(u + kTInfo + 2 * i);
    s.Flags = u[kFlags];
    s.Font = FieldText(record + kTInfoS, 22);
  }
  return result;
}

std::optional<SauceInfo> ReadSauceInfo(std::FILE* f, int64_t size) {
  std::optional<SauceInfo> result;
  char record[kRecordBytes];
  if (size >= kRecordBytes && ReadAt(f, size - kRecordBytes, record, sizeof record))
    result = SauceFromRecord(record);
  if (result) {
    SauceInfo& s = *result;
    const auto* u = reinterpret_cast<const unsigned char*>(record);
    int64_t lines = u[kComments];
    int64_t block = size - kRecordBytes - kCommentIdBytes - lines * kCommentLineBytes;
    std::string comments(static_cast<size_t>(kCommentIdBytes + lines * kCommentLineBytes), '\0');
    if (lines > 0 && block >= 0 && ReadAt(f, block, comments.data(), comments.size()) &&
        comments.compare(0, kCommentIdBytes, "COMNT") == 0) {
      for (int64_t i = 0; i < lines; ++i)
        s.Comments.push_back(FieldText(comments.data() + kCommentIdBytes + i * kCommentLineBytes, kCommentLineBytes));
    }
  }
  std::fseek(f, 0, SEEK_SET);
  return result;
}

bool SauceIceColors(const SauceInfo& info) { return (info.Flags & 1) != 0; }

std::string SauceDateText(const SauceInfo& s) {
  bool digits = s.Date.size() == 8;
  for (char c : s.Date) digits = digits && c >= '0' && c <= '9';
  if (!digits) return s.Date;
  return s.Date.substr(0, 4) + "-" + s.Date.substr(4, 2) + "-" + s.Date.substr(6, 2);
}

std::string SauceDataTypeText(const SauceInfo& s) { return Named(kDataTypeNames, s.DataType); }

std::string SauceFileTypeText(const SauceInfo& s) {
  switch (s.DataType) {
    case kCharacter: return Named(kCharacterTypes, s.FileType);
    case kBitmap: return Named(kBitmapTypes, s.FileType);
    case kVector: return Named(kVectorTypes, s.FileType);
    case kAudio: return Named(kAudioTypes, s.FileType);
    case kArchive: return Named(kArchiveTypes, s.FileType);
    default: return "";
  }
}

std::string SauceDimensionsText(const SauceInfo& s) {
  switch (s.DataType) {
    case kCharacter:
      if (s.FileType == kRipScript) return By(s.TInfo[0], s.TInfo[1]) + " pixels";
      if (s.FileType == kHtml || s.FileType == kSource) return "";
      return By(s.TInfo[0], s.TInfo[1]);
    case kBitmap: return By(s.TInfo[0], s.TInfo[1]) + " pixels";
    case kXBin: return By(s.TInfo[0], s.TInfo[1]);
    case kBinaryText: {
      // The file type holds half the width; two bytes a character.
      unsigned width = 2u * s.FileType;
      if (width == 0) return "";
      return By(width, s.FileSize / (2u * width));
    }
    default: return "";
  }
}
