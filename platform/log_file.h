// A log file that several doors write at once: every line goes out in one
// write on a descriptor opened for appending, so lines from different
// processes never interleave. The log may lie in a folder that others can
// write: it is written only when it is a regular file of the door's own
// user with no second name, never through a link. It holds printable text
// only, so a sysop's `tail -f` never receives a control sequence.
#pragma once
#include <string>
#include <string_view>

namespace plat {

class AppendLog {
 public:
  AppendLog() = default;
  ~AppendLog() { Close(); }
  AppendLog(const AppendLog&) = delete;
  AppendLog& operator=(const AppendLog&) = delete;

  // Opens hostPath for appending, creating it when missing. False with
  // the reason in error when it cannot be opened, or when what stands at
  // hostPath is refused: a symbolic link (to a file, a folder, or nothing),
  // anything but a regular file (a FIFO, a device), a file of another user,
  // or a file with more than one name (a hard link).
  bool Open(const std::string& hostPath, std::string& error);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

  // Appends text, in its printable form, and a newline with one write.
  // False when the line did not go out whole (a full disk, say); a part is
  // never completed by a second write, which could land inside another
  // writer's line.
  bool WriteLine(std::string_view text);

 private:
  int fd_ = -1;
};

// text as the log holds it: every control byte (0 to 31, 127, and 128 to
// 159, the C1 controls of an 8-bit terminal and the second byte of their
// UTF-8 form) as \xHH with two upper-case hex digits (ESC is \x1B, a line
// end \x0A); every other byte as it is.
std::string PrintableLogText(std::string_view text);

// The local time as ISO 8601 with its offset from UTC, to the second:
// 2026-12-20T09:21:11+01:00.
std::string IsoTimestamp();

}  // namespace plat
