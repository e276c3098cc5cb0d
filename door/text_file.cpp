#include "door/text_file.h"

#include <cerrno>

#include "platform/dos_files.h"
#include "platform/run_error.h"

bool TextFileReader::Open(const std::string& hostPath) {
  Close();
  if (plat::IsHostDirectory(hostPath)) {
    errno = EISDIR;
    return false;
  }
  std::FILE* f = std::fopen(hostPath.c_str(), "rb");
  if (!f) return false;
  file_ = f;
  path_ = hostPath;
  return true;
}

void TextFileReader::Failed() {
  int code = errno ? plat::IoErrorFromErrno(errno) : plat::kDiskReadError;
  plat::RunError(code, path_);
}

int TextFileReader::Next() {
  int c = getc_unlocked(file_);
  if (c == EOF && std::ferror(file_)) Failed();
  return c;
}

bool TextFileReader::Eof() {
  if (!file_) return true;
  int c = Next();
  if (c == EOF) return true;
  ungetc(c, file_);
  return false;
}

std::string TextFileReader::ReadLine(size_t bound) {
  std::string line;
  if (!file_) return line;
  bool cr = false;  // a CR held back: it belongs to the line end if LF follows
  for (;;) {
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
}
