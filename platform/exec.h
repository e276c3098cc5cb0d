// Running a child program with the terminal and the line handed over.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace plat {

// DOS-style result of a program start: 0 ran (exitCode holds its code),
// 2 file not found, 5 access denied, 8 not enough memory.
struct ExecResult {
  int dosError = 0;
  int exitCode = 0;
};

// Runs program with the DOS command tail (split at blanks into argv) and
// waits for it. The local display is suspended around it.
// program is a DOS or host name (through HostPath); no shell is involved.
// The child starts with default signal handling and an empty signal mask.
// exitCode is the child's exit status, or 128 + the signal that ended it.
// A program that is missing gives 2 without the around-hooks running; one
// that cannot be started gives 5 (not permitted, a directory), 8 (no memory
// or processes) or 11 (not a program the system can run).
ExecResult ExecProgram(const std::string& program, const std::string& commandTail);

// Procedures ExecProgram calls just before the child starts and just after
// it has ended (the kit suspends and takes back the display and the line).
// Either may be nullptr.
void SetExecAround(void (*before)(), void (*after)());

// While on, children get /dev/null as standard input, output and error:
// the caller's line is on the door's own, and only the caller's bytes may
// go there.
void SetChildStdioToNull(bool on);

// While set (and children's stdio is not going to /dev/null), a child's
// standard output and error come back through sink, a piece at a time,
// instead of reaching the terminal; its standard input is /dev/null.
// nullptr ends it.
using OutputSink = void (*)(const char* data, size_t n);
void SetChildOutputSink(OutputSink sink);

// COMSPEC from the environment, else the bundled lumacmd next to the door
// (the folder of /proc/self/exe); "" when neither exists.
std::string ComspecPath();

}  // namespace plat
