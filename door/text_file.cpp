#include "door/text_file.h"

#include <cerrno>

#include "platform/files/run_error.h"

namespace {
constexpr int kCtrlZ = 0x1A;
}

bool TextFileReader::Open(const std::string& hostPath, plat::Confine confine) {
  Close();
  std::FILE* f = plat::OpenRegularForReading(hostPath, confine);
  if (!f) return false;
  file_ = f;
  path_ = hostPath;
  lines_ = 0;
  left_ = plat::OpenFileSize(f);
  if (left_ > kTextFileBytesBound) {
    left_ = kTextFileBytesBound;
    cut_ = true;
  }
  return true;
}

void TextFileReader::Failed() {
  int code = errno ? plat::IoErrorFromErrno(errno) : plat::kDiskReadError;
  plat::RunError(code, path_);
}

int TextFileReader::Next() {
  if (left_ <= 0) return EOF;
  if (--untilWatch_ <= 0) {
    untilWatch_ = kWatchBytes;
    if (keepReading_ && !keepReading_()) {
      stopped_ = true;
      End();
      return EOF;
    }
  }
  int c = getc_unlocked(file_);
  if (c == EOF) {
    if (std::ferror(file_)) Failed();
    End();  // the file became shorter while it was read
    return EOF;
  }
  --left_;
  if (c == kCtrlZ) {
    cut_ = false;  // the text's own end came first
    End();
    return EOF;
  }
  return c;
}

bool TextFileReader::Eof() {
  if (!file_) return true;
  int c = Next();
  if (c == EOF) return true;
  ungetc(c, file_);
  ++left_;
  ++untilWatch_;
  return false;
}

std::string TextFileReader::ReadLine(size_t bound) {
  std::string line;
  if (!file_) return line;
  ++lines_;
  bool cr = false;  // a CR held back: it belongs to the line end if LF follows
  for (long long scanned = 0;; ++scanned) {
    if (scanned == kTextLineBytesBound) {
      // No line runs this long: the file is no text from here on.
      cut_ = true;
      End();
      break;
    }
    int c = Next();
    if (c == EOF || c == '\n') break;
    if (cr && line.size() < bound) line += '\r';
    cr = c == '\r';
    if (!cr && line.size() < bound) line += static_cast<char>(c);
  }
  return line;
}

void TextFileReader::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  left_ = 0;
  untilWatch_ = kWatchBytes;
  cut_ = false;
  stopped_ = false;
}
