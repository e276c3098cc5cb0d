// A text file read line by line, as the door reads its configuration and
// its listing files: opened for reading only (a file the door may not write
// is still readable), lines ended by LF or CR LF, each cut to a bound. As a
// DOS text file, it ends at its first Ctrl-Z.
//
// What a caller can make the door read (a listing or a title file in an
// area an upload lands in) may be anything: a sparse file of gigabytes of
// zeros, one line that never ends. So a file gives at most
// kTextFileBytesBound bytes and a line at most kTextLineBytesBound; past
// either, the file ends there. A watch asked between pieces of the file
// (the caller's carrier) can end the reading at any moment.
#pragma once
#include <cstdio>
#include <string>

#include "platform/files/guarded_files.h"

constexpr long long kTextFileBytesBound = 8LL << 20;
constexpr long long kTextLineBytesBound = 64LL << 10;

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
  // While set, keepReading is asked after every kWatchBytes bytes read; when
  // it answers false the file ends there (Stopped() tells).
  using KeepReading = bool (*)();
  void Watch(KeepReading keepReading) { keepReading_ = keepReading; }
  // True when no byte is left. A read error ends the program through the
  // run-time error report.
  bool Eof();
  // The next line without its line end, at most bound characters kept (the
  // rest of a longer line is dropped); "" at the end of the file.
  std::string ReadLine(size_t bound);
  // How many lines ReadLine has given: the number of the last one read.
  int LineNumber() const { return lines_; }
  // The file ended at one of the bounds before its own end (Eof is then
  // true): what was read is all it gives.
  bool Cut() const { return cut_; }
  // The watch ended the reading.
  bool Stopped() const { return stopped_; }
  void Close();

  static constexpr long long kWatchBytes = 64 << 10;

 private:
  int Next();
  void End() { left_ = 0; }
  [[noreturn]] void Failed();

  std::FILE* file_ = nullptr;
  std::string path_;
  // Bytes still to be read: the file's size when it was opened (at most the
  // file bound), so a file that grows while it is read cannot keep the door
  // reading for ever.
  long long left_ = 0;
  int lines_ = 0;
  long long untilWatch_ = kWatchBytes;
  KeepReading keepReading_ = nullptr;
  bool cut_ = false;
  bool stopped_ = false;
};
