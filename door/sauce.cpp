#include "door/sauce.h"

#include <cstring>

namespace {

constexpr int64_t kRecordBytes = 128;
constexpr int64_t kCommentLineBytes = 64;

// Reads n bytes at offset; false when they are not all there.
bool ReadAt(std::FILE* f, int64_t offset, char* out, size_t n) {
  return std::fseek(f, static_cast<long>(offset), SEEK_SET) == 0 && std::fread(out, 1, n, f) == n;
}

}  // namespace

int64_t PictureBytes(std::FILE* f, int64_t size) {
  int64_t bytes = size;
  char record[kRecordBytes];
  if (size >= kRecordBytes && ReadAt(f, size - kRecordBytes, record, sizeof record) &&
      std::memcmp(record, "SAUCE00", 7) == 0) {
    bytes = size - kRecordBytes;
    // Offset 104: the number of 64-byte comment lines before the record.
    int64_t lines = static_cast<unsigned char>(record[104]);
    int64_t block = 5 + lines * kCommentLineBytes;
    char comment[5];
    if (lines > 0 && bytes >= block && ReadAt(f, bytes - block, comment, sizeof comment) &&
        std::memcmp(comment, "COMNT", 5) == 0)
      bytes -= block;
    char eof;
    if (bytes > 0 && ReadAt(f, bytes - 1, &eof, 1) && eof == 0x1A) --bytes;
  }
  std::fseek(f, 0, SEEK_SET);
  return bytes;
}
