// A text file read line by line, as the door reads its configuration and
// its listing files: opened for reading only (a file the door may not write
// is still readable), lines ended by LF or CR LF, each cut to a bound.
#pragma once
#include <cstdio>
#include <string>

class TextFileReader {
 public:
  TextFileReader() = default;
  ~TextFileReader() { Close(); }
  TextFileReader(const TextFileReader&) = delete;
  TextFileReader& operator=(const TextFileReader&) = delete;

  // Opens the host file for reading; false (errno set) when it cannot be
  // opened or is a directory.
  bool Open(const std::string& hostPath);
  // True when no byte is left. A read error ends the program through the
  // run-time error report.
  bool Eof();
  // The next line without its line end, at most bound characters kept (the
  // rest of a longer line is dropped); "" at the end of the file.
  std::string ReadLine(size_t bound);
  void Close();

 private:
  int Next();
  [[noreturn]] void Failed();

  std::FILE* file_ = nullptr;
  std::string path_;
};
