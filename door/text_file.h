// A text file read line by line, as the door reads its configuration and
// its listing files: opened for reading only (a file the door may not write
// is still readable), lines ended by LF or CR LF, each cut to a bound. As a
// DOS text file, it ends at its first Ctrl-Z.
#pragma once
#include <cstdio>
#include <string>

#include "platform/guarded_files.h"

class TextFileReader {
 public:
  TextFileReader() = default;
  ~TextFileReader() { Close(); }
  TextFileReader(const TextFileReader&) = delete;
  TextFileReader& operator=(const TextFileReader&) = delete;

  // Opens the host file for reading; false (errno set) when it cannot be
  // opened or is no regular file (a folder, a FIFO, a device). With
  // plat::Confine::kFolder, a file that resolves to a place outside its
  // folder (a link an archive carried) is refused as well.
  bool Open(const std::string& hostPath, plat::Confine confine = plat::Confine::kNone);
  // True when no byte is left. A read error ends the program through the
  // run-time error report.
  bool Eof();
  // The next line without its line end, at most bound characters kept (the
  // rest of a longer line is dropped); "" at the end of the file.
  std::string ReadLine(size_t bound);
  // How many lines ReadLine has given: the number of the last one read.
  int LineNumber() const { return lines_; }
  void Close();

 private:
  int Next();
  [[noreturn]] void Failed();

  std::FILE* file_ = nullptr;
  std::string path_;
  // Bytes still to be read: the file's size when it was opened, so a file
  // that grows while it is read cannot keep the door reading for ever.
  long long left_ = 0;
  int lines_ = 0;
};
