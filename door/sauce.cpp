#include "door/sauce.h"

#include <cstring>

namespace {

constexpr int64_t kRecordBytes = 128;
constexpr int64_t kCommentLineBytes = 64;

// Reads n bytes at offset; false when they are not all there.
bool ReadAt(std::FILE* f, int64_t offset, char* out, size_t n) {
  return std::fseek(f, static_cast<long>(offset), SEEK_SET) == 0 && std::fread(out, 1, n, f) == n;
}

// The picture ends at the first Ctrl-Z of the run of Ctrl-Z, NUL, CR and
// LF bytes that closes it (end-of-file marks, padding, and the line end an
// editor put after the mark: DOS stopped reading at the Ctrl-Z). Line ends
// before that Ctrl-Z, and a Ctrl-Z with art after it, are art.
// The run is looked for in the last kMostEndMarks bytes only: a file of
// gigabytes of zeros is not read backwards whole when it is opened (with no
// key and no hang-up seen meanwhile); what lies before them stays picture.
constexpr int64_t kMostEndMarks = 1 << 20;

int64_t BeforeEndMarks(std::FILE* f, int64_t bytes) {
  char chunk[4096];
  int64_t end = bytes;
  const int64_t first = bytes > kMostEndMarks ? bytes - kMostEndMarks : 0;
  for (int64_t pos = bytes; pos > first;) {
    int64_t n = pos - first < static_cast<int64_t>(sizeof chunk) ? pos - first : static_cast<int64_t>(sizeof chunk);
    if (!ReadAt(f, pos - n, chunk, static_cast<size_t>(n))) return end;
    for (int64_t i = n - 1; i >= 0; --i) {
      if (chunk[i] == 0x1A) end = pos - n + i;
      else if (chunk[i] != 0 && chunk[i] != '\r' && chunk[i] != '\n') return end;
    }
    pos -= n;
  }
  return end;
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
  }
  bytes = BeforeEndMarks(f, bytes);
  std::fseek(f, 0, SEEK_SET);
  return bytes;
}
